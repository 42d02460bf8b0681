// libFuzzer target: any text as a build manifest. What the manifest parser accepts must
// build into a package, and that package must read back with the same strings, the same
// tables and, for every embedded file, exactly the media bytes the manifest named.
//
// Media paths resolve against a folder of small files made once at start-up; manifests
// naming absolute paths or walking upwards are skipped, so the fuzzer reads no other file.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzMedia.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "saverpack/Manifest.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string& MediaDir() {
  static std::string dir;
  return dir;
}

std::vector<uint8_t> Contents(const std::vector<uint8_t>& file, const package::EmbeddedRange& r) {
  const uint8_t* at = file.data() + r.offset;
  if (!r.compressed) return std::vector<uint8_t>(at, at + r.stored_size);
  std::vector<uint8_t> out(static_cast<size_t>(r.size));
  uLongf out_size = static_cast<uLongf>(out.size());
  const int status = uncompress(out.data(), &out_size, at, static_cast<uLong>(r.stored_size));
  Check(status == Z_OK || (status == Z_BUF_ERROR && out.empty()));
  out.resize(out_size);
  return out;
}

template <class Entry>
void CheckTable(const std::vector<uint8_t>& file, const package::PackageData& data,
                const std::vector<Entry>& entries, size_t records,
                package::EmbeddedRange (*range_of)(const package::PackageData&, int)) {
  Check(records == entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Check(Contents(file, range_of(data, static_cast<int>(i))) == entries[i].media.bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MediaDir() = fuzz::WriteFuzzMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("\"/") != std::string::npos || text.find("..") != std::string::npos ||
      text.find('\\') != std::string::npos) {
    return 0;  // could name a file outside the media folder
  }
  auto manifest = saverpack::ParseManifest(text, MediaDir());
  if (!manifest.ok()) {
    Check(!manifest.error().empty());
    return 0;
  }
  const package::PackageDescription& d = manifest.value();
  auto built = package::BuildPackage(d);
  if (!built.ok()) return 0;  // too large for a package: refused, not written

  package::MemoryByteSource source(std::span<const uint8_t>(built.value()));
  auto read = package::ReadPackage(source, package::ReadForm::Full);
  Check(read.ok());
  const package::PackageData& p = read.value();
  Check(p.unusable_files.empty());
  Check(p.strings == d.strings);
  const std::vector<uint8_t>& file = built.value();
  CheckTable(file, p, d.slides, p.items.size(), &package::SlideItemRange);
  CheckTable(file, p, d.masks, p.masks.size(), &package::MaskRange);
  CheckTable(file, p, d.enter_sounds, p.enter_sounds.size(), &package::EnterSoundRange);
  CheckTable(file, p, d.melodies, p.melodies.size(), &package::MelodyRange);
  for (size_t i = 0; i < d.slides.size(); ++i) {
    Check(p.items[i].FileExt == d.slides[i].record.FileExt);
    Check(p.items[i].CaptionText == d.slides[i].record.CaptionText);
    Check(p.items[i].Duration == d.slides[i].record.Duration);
  }
  const std::pair<package::EmbeddedKind, const std::vector<uint8_t>*> sections[] = {
      {package::EmbeddedKind::FlashControl, &d.flash_control},
      {package::EmbeddedKind::PreviewPicture, &d.preview_picture},
      {package::EmbeddedKind::ConfigBanner, &d.config_banner},
      {package::EmbeddedKind::ExitBanner, &d.exit_banner},
      {package::EmbeddedKind::Logo, &d.logo},
      {package::EmbeddedKind::Background, &d.background},
  };
  for (const auto& [kind, bytes] : sections) {
    const package::EmbeddedRange r = package::SectionRange(p, kind);
    Check(bytes->empty() ? r.stored_size == 0 : Contents(file, r) == *bytes);
  }
  return 0;
}
