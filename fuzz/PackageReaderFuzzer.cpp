// libFuzzer target: any bytes as a saver file, read in both forms. Whatever the reader
// accepts must describe a package inside the file: usable embedded files lie within the
// package body, the others are listed as unusable, and tables fit their sections.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckAccepted(const package::PackageData& d, package::ReadForm form) {
  using package::kTailSize;
  const int64_t body_end = d.file_size - kTailSize;
  Check(d.package_start >= 0 && d.package_start <= body_end);
  Check(d.package_start + package::SectionOffset(d.trailer, package::Section::Strings) <= body_end);
  if (form == package::ReadForm::ConfigOnly) {
    Check(!d.tables_read && d.items.empty() && d.unusable_files.empty());
    return;
  }
  Check(d.items.size() == static_cast<size_t>(d.trailer.ItemCount));
  Check(static_cast<int64_t>(d.items.size()) * package::kSlideItemRecordSize <=
        d.trailer.ItemTableSize);
  Check(static_cast<int64_t>(d.melodies.size()) * package::kMelodyRecordSize <=
        d.trailer.MelodySectionSize);
  size_t unusable = 0;
  for (const package::EmbeddedRange& r : package::ListEmbeddedFiles(d)) {
    if (!package::CheckRange(d, r).empty()) {
      ++unusable;
      continue;
    }
    Check(r.offset >= d.package_start && r.stored_size >= 0 && r.size >= 0);
    Check(r.offset + r.stored_size <= body_end);
  }
  Check(unusable == d.unusable_files.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  package::MemoryByteSource source(std::span<const uint8_t>(data, size));
  for (package::ReadForm form : {package::ReadForm::ConfigOnly, package::ReadForm::Full}) {
    auto read = package::ReadPackage(source, form);
    if (read.ok()) {
      CheckAccepted(read.value(), form);
    } else {
      Check(!read.error().empty());
    }
  }
  return 0;
}
