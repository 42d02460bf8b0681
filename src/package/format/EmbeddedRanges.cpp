/*
 * Turns package tables into EmbeddedRange values. Each range gives where an embedded file's bytes
 * lie in the package file, how many are stored, how large the file is, and whether it is
 * zlib-compressed. Whole sections take their sizes from the trailer and their position from
 * SectionOffset; records carry their own offsets; both are shifted by package_start.
 * ListEmbeddedFiles gathers them all, CheckRange keeps a range inside the package body before
 * extraction, and DescribeRange names a range for messages.
 */
#include "package/format/EmbeddedRanges.h"

namespace package {
namespace {

// Records store either a zlib stream of PackedSize bytes or DataSize plain bytes.
template <class T>
EmbeddedRange RecordRange(EmbeddedKind kind, int index, int64_t base, const T& record) {
  // Record offsets count from `base`. With base 1000, DataOffset 40, PackedSize 0 and DataSize
  // 500, the range is at 1040, plain, with 500 bytes stored. With PackedSize 300, it is
  // compressed, with 300 bytes stored and 500 after inflating.
  EmbeddedRange range;
  range.kind = kind;
  range.index = index;
  range.offset = base + record.DataOffset;
  range.compressed = record.PackedSize > 0;
  range.stored_size = range.compressed ? record.PackedSize : record.DataSize;
  range.size = record.DataSize;
  return range;
}

}  // namespace

EmbeddedRange SectionRange(const PackageData& data, EmbeddedKind kind) {
  const PackageTrailer& t = data.trailer;
  EmbeddedRange range;
  range.kind = kind;
  Section section = Section::FlashControl;
  switch (kind) {
    case EmbeddedKind::FlashControl:
      section = Section::FlashControl;
      // These three sections are stored plain, so the stored and final sizes are the same.
      range.stored_size = range.size = t.FlashControlSize;
      range.ext = ".OCX";
      break;
    case EmbeddedKind::PreviewPicture:
      section = Section::PreviewPicture;
      range.stored_size = range.size = t.PreviewPictureSize;
      range.ext = ".BMP";
      break;
    case EmbeddedKind::ConfigBanner:
      section = Section::ConfigBanner;
      range.stored_size = range.size = t.ConfigBannerSize;
      range.ext = ".BMP";
      break;
    case EmbeddedKind::ExitBanner:
      section = Section::ExitBanner;
      // The banners, logo and background are always marked compressed, with the packed size kept
      // in its own trailer field.
      range.stored_size = t.ExitBannerPackedSize;
      range.size = t.ExitBannerSize;
      range.compressed = true;
      range.ext = t.ExitBannerExt;
      break;
    case EmbeddedKind::Logo:
      section = Section::Logo;
      range.stored_size = t.LogoPackedSize;
      range.size = t.LogoSize;
      range.compressed = true;
      range.ext = t.LogoExt;
      break;
    case EmbeddedKind::Background:
      section = Section::Background;
      range.stored_size = t.BackgroundPackedSize;
      range.size = t.BackgroundSize;
      range.compressed = true;
      range.ext = t.BackgroundExt;
      break;
    default:
      // Record kinds return here before any offset or size is set.
      return range;  // records have their own functions
  }
  // SectionOffset is relative to the start of the package, not to the start of the file.
  range.offset = data.package_start + SectionOffset(t, section);
  return range;
}

EmbeddedRange SlideItemRange(const PackageData& data, int index) {
  // at() throws std::out_of_range for a bad index instead of reading past the vector.
  const SlideItemRecord& record = data.items.at(static_cast<size_t>(index));
  EmbeddedRange range = RecordRange(EmbeddedKind::SlideItem, index, data.package_start, record);
  range.ext = record.FileExt;
  return range;
}

EmbeddedRange MaskRange(const PackageData& data, int index) {
  const MaskRecord& record = data.masks.at(static_cast<size_t>(index));
  EmbeddedRange range = RecordRange(EmbeddedKind::Mask, index, data.package_start, record);
  // Format byte 0 gives ".bmp", 1 gives ".png", and any other value ".gif", matching MaskFileName.
  range.ext = record.Format == 0 ? ".bmp" : record.Format == 1 ? ".png" : ".gif";
  return range;
}

EmbeddedRange EnterSoundRange(const PackageData& data, int index) {
  const EnterSoundRecord& record = data.enter_sounds.at(static_cast<size_t>(index));
  EmbeddedRange range = RecordRange(EmbeddedKind::EnterSound, index, data.package_start, record);
  range.ext = record.FileExt;
  return range;
}

EmbeddedRange MelodyRange(const PackageData& data, int index) {
  const MelodyRecord& record = data.melodies.at(static_cast<size_t>(index));
  // Melody record offsets count from the start of the melody section, not from the start of the
  // package.
  const int64_t section = data.package_start + SectionOffset(data.trailer, Section::MelodySection);
  EmbeddedRange range = RecordRange(EmbeddedKind::Melody, index, section, record);
  range.ext = record.FileExt;
  return range;
}

std::vector<EmbeddedRange> ListEmbeddedFiles(const PackageData& data) {
  std::vector<EmbeddedRange> ranges;
  for (EmbeddedKind kind :
       {EmbeddedKind::FlashControl, EmbeddedKind::PreviewPicture, EmbeddedKind::ConfigBanner,
        EmbeddedKind::ExitBanner, EmbeddedKind::Logo, EmbeddedKind::Background}) {
    EmbeddedRange range = SectionRange(data, kind);
    // Sections with nothing stored are left out, while every record is listed. The order is the
    // sections in this fixed order, then slides, masks, enter sounds and melodies.
    if (range.stored_size > 0) ranges.push_back(std::move(range));
  }
  ranges.reserve(ranges.size() + data.items.size() + data.masks.size() + data.enter_sounds.size() +
                 data.melodies.size());
  for (size_t i = 0; i < data.items.size(); ++i) {
    ranges.push_back(SlideItemRange(data, static_cast<int>(i)));
  }
  for (size_t i = 0; i < data.masks.size(); ++i) {
    ranges.push_back(MaskRange(data, static_cast<int>(i)));
  }
  for (size_t i = 0; i < data.enter_sounds.size(); ++i) {
    ranges.push_back(EnterSoundRange(data, static_cast<int>(i)));
  }
  for (size_t i = 0; i < data.melodies.size(); ++i) {
    ranges.push_back(MelodyRange(data, static_cast<int>(i)));
  }
  return ranges;
}

std::string CheckRange(const PackageData& data, const EmbeddedRange& range) {
  const int64_t body_begin = data.package_start;
  // The body ends kTailSize bytes before the package's end. With package_start 5000 and
  // PackageSize 2000, the body ends kTailSize bytes before 7000.
  const int64_t body_end = data.package_start + data.trailer.PackageSize - kTailSize;
  // Negative sizes are rejected first, so the subtraction below compares meaningful values.
  if (range.size < 0) return DescribeRange(range) + ": negative size";
  if (range.stored_size < 0) return DescribeRange(range) + ": negative stored size";
  // The stored size is compared with the room left, rather than adding it to the offset, which
  // avoids overflow. A range that ends exactly at body_end passes.
  if (range.offset < body_begin || range.offset > body_end ||
      range.stored_size > body_end - range.offset) {
    return DescribeRange(range) + ": data lies outside the package body";
  }
  return {};
}

std::string DescribeRange(const EmbeddedRange& range) {
  switch (range.kind) {
    case EmbeddedKind::FlashControl:
      return "Flash control";
    case EmbeddedKind::PreviewPicture:
      return "preview picture";
    case EmbeddedKind::ConfigBanner:
      return "configuration banner";
    case EmbeddedKind::ExitBanner:
      return "exit banner";
    case EmbeddedKind::Logo:
      return "logo";
    case EmbeddedKind::Background:
      return "background picture";
    case EmbeddedKind::SlideItem:
      // Indexes here count from 0, as stored in the range.
      return "slide item " + std::to_string(range.index);
    case EmbeddedKind::Mask:
      return "mask " + std::to_string(range.index);
    case EmbeddedKind::EnterSound:
      return "enter sound " + std::to_string(range.index);
    case EmbeddedKind::Melody:
      return "melody " + std::to_string(range.index);
  }
  return "embedded file";
}

}  // namespace package
