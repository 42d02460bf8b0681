/*
 * Parses a saver package from the end of a ByteSource and checks each size before anything that
 * size points at is read. ReadPackage reads the fixed tail, matches the magic, decodes the trailer
 * and uses PackageSize to find where the package starts. CheckSections then confirms that the
 * sections fit the body. The strings are read in VisitStrings order through ReadPackageString,
 * bounded by the end of the body, and ConfigOnly stops there. The full form reads the four record
 * tables with ReadTable and checks every embedded range, collecting problems in unusable_files
 * instead of failing.
 */
#include "package/format/PackageReader.h"

#include <array>
#include <cstring>
#include <vector>

#include "package/format/EmbeddedRanges.h"
#include "package/format/RecordCodec.h"

namespace package {
namespace {

std::string Num(int64_t value) { return std::to_string(value); }

// Reads `count` records of type T from the table section that starts at `start` and is
// `table_size` bytes long. Extra bytes after the records are skipped.
template <class T>
base::Result<std::vector<T>> ReadTable(ByteSource& source, int64_t start, int32_t count,
                                       int32_t table_size, const char* count_name,
                                       const char* size_name) {
  if (count < 0)
    return base::Result<std::vector<T>>::Error(std::string(count_name) + " is negative");
  // Computed in 64 bits so a huge count cannot overflow. Because it is compared with table_size
  // before the buffer is made, the allocation is bounded by a section size that CheckSections has
  // already fitted into the body.
  const int64_t needed = static_cast<int64_t>(count) * kRecordSize<T>;
  if (needed > table_size) {
    return base::Result<std::vector<T>>::Error(std::string(count_name) + " " + Num(count) +
                                               " needs " + Num(needed) + " bytes but " + size_name +
                                               " is " + Num(table_size));
  }
  std::vector<uint8_t> raw(static_cast<size_t>(needed));
  // Only the records themselves are read; padding between the last record and the end of the table
  // is never touched.
  if (!source.ReadAt(start, raw.data(), raw.size())) {
    return base::Result<std::vector<T>>::Error(std::string("cannot read the table of ") +
                                               count_name);
  }
  std::vector<T> records;
  records.reserve(static_cast<size_t>(count));
  // Records are packed back to back, so record i starts at i * kRecordSize<T> in the buffer.
  for (int32_t i = 0; i < count; ++i) {
    records.push_back(DecodeRecord<T>(raw.data() + static_cast<size_t>(i) * kRecordSize<T>));
  }
  return records;
}

// Every section size must be a real byte count, and sections 1-10 together must leave room
// for the strings inside the package body.
std::string CheckSections(const PackageTrailer& t, int64_t body_size) {
  struct Named {
    const char* name;
    int32_t value;
  };
  const std::array<Named, kSizedSectionCount> sizes = {{
      {"FlashControlSize", t.FlashControlSize},
      {"PreviewPictureSize", t.PreviewPictureSize},
      {"ConfigBannerSize", t.ConfigBannerSize},
      {"ExitBannerPackedSize", t.ExitBannerPackedSize},
      {"LogoPackedSize", t.LogoPackedSize},
      {"ItemTableSize", t.ItemTableSize},
      {"MaskTableSize", t.MaskTableSize},
      {"EnterSoundTableSize", t.EnterSoundTableSize},
      {"BackgroundPackedSize", t.BackgroundPackedSize},
      {"MelodySectionSize", t.MelodySectionSize},
  }};
  // The running total is checked after every addition, so the message names the first section that
  // crosses the body. For example, with a 1000-byte body and sizes 600 then 500, it fails at the
  // second size with 1100 > 1000. Ten 32-bit values cannot overflow the 64-bit sum.
  int64_t total = 0;
  for (const Named& size : sizes) {
    if (size.value < 0) return std::string(size.name) + " is negative";
    total += size.value;
    if (total > body_size) {
      return std::string("section sizes up to ") + size.name + " run past the package body (" +
             Num(total) + " > " + Num(body_size) + " bytes)";
    }
  }
  // These are sizes after inflation, so they are not bounded by the body; the only requirement is
  // that they are not negative.
  const std::array<Named, 3> inflated = {{{"ExitBannerSize", t.ExitBannerSize},
                                          {"LogoSize", t.LogoSize},
                                          {"BackgroundSize", t.BackgroundSize}}};
  for (const Named& size : inflated) {
    if (size.value < 0) return std::string(size.name) + " is negative";
  }
  return {};
}

}  // namespace

bool ReadPackageString(ByteSource& source, int64_t* position, int64_t limit, std::string* text) {
  uint8_t prefix[2];
  // Fails when the two-byte prefix itself would cross the limit, before anything is read.
  if (*position < 0 || limit - *position < 2 || !source.ReadAt(*position, prefix, 2)) {
    return false;
  }
  // Little-endian 16-bit length: the prefix bytes 0x05 0x01 give 261.
  const size_t length = static_cast<size_t>(prefix[0]) | static_cast<size_t>(prefix[1]) << 8;
  *position += 2;
  // Checked before allocating: a damaged length never costs more than the file holds.
  if (static_cast<int64_t>(length) > limit - *position) return false;
  text->assign(length, '\0');
  // A zero length skips the read and leaves an empty string.
  if (length > 0 && !source.ReadAt(*position, text->data(), length)) return false;
  *position += static_cast<int64_t>(length);
  return true;
}

base::Result<PackageData> ReadPackage(ByteSource& source, ReadForm form) {
  using R = base::Result<PackageData>;
  PackageData data;
  data.file_size = source.Size();
  // kTailSize covers the trailer plus the magic that follows it, so a smaller file cannot hold
  // even the tail.
  if (data.file_size < kTailSize) {
    return R::Error("file is too small to hold a saver package (" + Num(data.file_size) +
                    " bytes)");
  }

  uint8_t tail[kTailSize];
  if (!source.ReadAt(data.file_size - kTailSize, tail, sizeof tail)) {
    return R::Error("cannot read the package trailer");
  }
  if (std::memcmp(tail + kTrailerSize, kMagic.data(), kMagicSize) != 0) {
    return R::Error("no saver package: the file does not end with the package magic");
  }
  data.trailer = DecodeRecord<PackageTrailer>(tail);
  const PackageTrailer& t = data.trailer;

  // PackageSize counts the tail too. For a 50000-byte file with PackageSize 20000, the package
  // starts at 30000 and the body holds 20000 - kTailSize bytes.
  if (t.PackageSize < kTailSize || t.PackageSize > data.file_size) {
    return R::Error("PackageSize " + Num(t.PackageSize) + " does not fit a file of " +
                    Num(data.file_size) + " bytes");
  }
  data.package_start = data.file_size - t.PackageSize;
  const int64_t body_size = t.PackageSize - kTailSize;
  const int64_t body_end = data.package_start + body_size;
  if (std::string problem = CheckSections(t, body_size); !problem.empty()) return R::Error(problem);

  // The strings section offset is derived from the trailer sizes that CheckSections has just
  // validated.
  int64_t position = data.package_start + SectionOffset(t, Section::Strings);
  bool strings_ok = true;
  VisitStrings(data.strings, [&](const char*, std::string& text) {
    // Once one string fails, the && stops any further reads; the remaining strings are left
    // untouched.
    strings_ok = strings_ok && ReadPackageString(source, &position, body_end, &text);
  });
  if (!strings_ok) return R::Error("the package strings run past the package body");

  // In this form the record tables are never read.
  if (form == ReadForm::ConfigOnly) return data;

  const int64_t p = data.package_start;
  auto items =
      ReadTable<SlideItemRecord>(source, p + SectionOffset(t, Section::ItemTable), t.ItemCount,
                                 t.ItemTableSize, "ItemCount", "ItemTableSize");
  if (!items.ok()) return R::Error(items.error());
  auto masks = ReadTable<MaskRecord>(source, p + SectionOffset(t, Section::MaskTable), t.MaskCount,
                                     t.MaskTableSize, "MaskCount", "MaskTableSize");
  if (!masks.ok()) return R::Error(masks.error());
  auto sounds = ReadTable<EnterSoundRecord>(source, p + SectionOffset(t, Section::EnterSoundTable),
                                            t.EnterSoundCount, t.EnterSoundTableSize,
                                            "EnterSoundCount", "EnterSoundTableSize");
  if (!sounds.ok()) return R::Error(sounds.error());
  auto melodies =
      ReadTable<MelodyRecord>(source, p + SectionOffset(t, Section::MelodySection), t.MelodyCount,
                              t.MelodySectionSize, "MelodyCount", "MelodySectionSize");
  if (!melodies.ok()) return R::Error(melodies.error());

  // Results are moved in only after all four tables have read successfully, so data never holds a
  // partial set of tables.
  data.items = std::move(items.value());
  data.masks = std::move(masks.value());
  data.enter_sounds = std::move(sounds.value());
  data.melodies = std::move(melodies.value());
  data.tables_read = true;

  // Every embedded file must lie inside the package body, so that no extraction can be pointed
  // at the program itself or past the end of the file. One bad record costs only its own file:
  // extraction checks each range again and refuses these.
  for (const EmbeddedRange& range : ListEmbeddedFiles(data)) {
    if (std::string problem = CheckRange(data, range); !problem.empty()) {
      // The problem is recorded and the package is still returned as read.
      data.unusable_files.push_back(std::move(problem));
    }
  }
  return data;
}

// Opens the path as a file source and hands it to ReadPackage; an open failure carries the
// source's own error text.
base::Result<PackageData> ReadPackageFile(const std::string& path, ReadForm form) {
  FileByteSource file;
  if (!file.Open(path)) return base::Result<PackageData>::Error(file.error());
  return ReadPackage(file, form);
}

}  // namespace package
