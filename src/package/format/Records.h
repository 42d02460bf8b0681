#pragma once

// The records of a saver package: the fixed trailer at the end of the file, the four record
// tables and the 18 strings. In memory every field is a plain value; the byte layout of each
// record is described once, in RecordLayout.h, and shared by the reader and the writer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace package {

// The last 10 bytes of every saver, without terminator.
inline constexpr std::string_view kMagic = "Tessavrine";
inline constexpr int kMagicSize = 10;
inline constexpr int kTrailerSize = 220;
// Trailer plus magic: the fixed tail of every saver, and the smallest possible package.
inline constexpr int kTailSize = kTrailerSize + kMagicSize;

inline constexpr int kSlideItemRecordSize = 840;
inline constexpr int kMaskRecordSize = 16;
inline constexpr int kEnterSoundRecordSize = 20;
inline constexpr int kMelodyRecordSize = 840;
inline constexpr int kPackageStringCount = 18;

// A LogoTransparentColor of this value means no colour of the logo is transparent.
inline constexpr int32_t kNoTransparentColor = 0x1FFFFFFF;

// Sections of the package body in file order; each starts where the previous one ends.
enum class Section : int {
  FlashControl = 1,     // plain
  PreviewPicture = 2,   // plain .BMP
  ConfigBanner = 3,     // plain .BMP
  ExitBanner = 4,       // zlib stream
  Logo = 5,             // zlib stream
  ItemTable = 6,        // slide item records
  MaskTable = 7,        // mask records
  EnterSoundTable = 8,  // enter-sound records
  Background = 9,       // zlib stream
  MelodySection = 10,   // melody records, then the melodies' data
  Strings = 11,         // TSCVarSizeInfo
};
inline constexpr int kSizedSectionCount = 10;  // sections 1-10 carry a size in the trailer

// The 220-byte trailer. Counts and sizes are signed 32-bit as stored; flags are true for any
// non-zero byte. Reserved bytes are not kept: the writer fills them with zeros.
struct PackageTrailer {
  int32_t PackageSize = 0;
  int32_t ItemCount = 0;
  int32_t MelodyCount = 0;
  int32_t MaskCount = 0;
  int32_t Seconds = 5;
  int32_t DisplayOrder = 0;
  int32_t ItemTableSize = 0;
  int32_t BackgroundPackedSize = 0;
  int32_t BackgroundSize = 0;
  int32_t MaskTableSize = 0;
  int32_t PreviewPictureSize = 0;
  int32_t MelodySectionSize = 0;
  int32_t ConfigBannerSize = 0;
  int32_t FlashControlSize = 0;
  int32_t ExitBannerPackedSize = 0;
  int32_t ExitBannerSize = 0;
  int32_t LogoSize = 0;
  int32_t LogoPackedSize = 0;
  int32_t EnterSoundTableSize = 0;
  int32_t EnterSoundCount = 0;
  int32_t BackColor1 = 0;
  int32_t BackColor2 = 0;
  int32_t GradientStyleIndex = 1;
  int32_t BackPictureMode = 0;
  bool DesktopBackground = false;
  bool RandomColors = false;
  bool RandomGradient = false;
  bool RedrawBackground = false;
  int32_t Stretch = 0;
  bool Loop = true;
  bool Mute = false;
  bool ShuffleMelody = false;
  bool DesktopStart = false;
  bool IntroItem = false;
  bool MuteVideo = false;
  bool AllowCustomPlaylist = false;
  bool PlayOneRandom = false;
  bool ExitMouseMove = true;
  bool ExitMouseButton = true;
  bool ExitKeyboard = true;
  bool ExitESC = true;
  bool DisableTwoMonitors = false;
  bool WallpaperKey = false;
  bool HideGeneralTab = false;
  bool HidePositionTab = false;
  bool HideEffectsTab = false;
  bool HideSoundTab = false;
  bool HideBehaviorTab = false;
  int32_t EffectSpeed = 5;
  std::string BackgroundExt;  // with its dot, at most 5 characters
  std::string ExitBannerExt;
  std::string LogoExt;
  int32_t LogoAnchor = 0;
  int32_t LogoX = 0;
  int32_t LogoY = 0;
  int32_t LogoTransparentColor = kNoTransparentColor;
  bool AllowPresentation = true;

  bool operator==(const PackageTrailer&) const = default;
};

// One slide (840 bytes on file).
struct SlideItemRecord {
  int32_t DataOffset = 0;  // from the package start P
  int32_t DataSize = 0;    // size after extraction
  int32_t PackedSize = 0;  // > 0: one zlib stream of this size; else stored plain
  std::string FileExt;     // ".JPG", ".GIF", ".SWF", ...; at most 5 characters
  int32_t CaptionPosition = 0;
  int32_t CaptionColor = 0x00FFFFFF;
  int32_t CaptionX = 0;
  int32_t CaptionY = 0;
  int32_t CaptionBackColor = 0;
  std::string CaptionFont;  // at most 251 characters; empty = default face
  int32_t CaptionStyle = 0;
  int32_t CaptionSize = 12;
  std::string CaptionText;  // at most 251 characters; empty = no caption
  int32_t CaptionTransparent = 1;
  int32_t CaptionMultiLine = 0;
  int32_t CaptionShadow = 0;
  int32_t Duration = 0;
  int32_t SizeMode = -1;         // -1 = the global Stretch code
  int32_t MaskIndex = -1;        // < 0 = no mask
  int32_t EnterSoundIndex = -1;  // < 0 = no enter sound
  int32_t ImageEffects = 0;
  std::string ItemEffects;       // effect selection string, at most 251 bytes
  int32_t ItemEffectSpeed = -1;  // -1 = global effects and speed

  bool operator==(const SlideItemRecord&) const = default;
};

struct MaskRecord {
  int32_t DataOffset = 0;  // from P
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  uint8_t Format = 0;  // 0 BMP, 1 PNG, other GIF

  bool operator==(const MaskRecord&) const = default;
};

struct EnterSoundRecord {
  int32_t DataOffset = 0;  // from P
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  std::string FileExt;  // at most 7 characters

  bool operator==(const EnterSoundRecord&) const = default;
};

struct MelodyRecord {
  int32_t DataOffset = 0;  // from the start of the melody section, not from P
  int32_t DataSize = 0;
  int32_t PackedSize = 0;
  std::string FileExt;  // at most 5 characters

  bool operator==(const MelodyRecord&) const = default;
};

// The 18 strings of section 11, in file order. Reserved strings are kept so that a package
// read and written again stays the same.
struct TSCVarSizeInfo {
  std::string Title;
  std::string AboutText;
  std::string WebsiteUrl;
  std::string Reserved4;
  std::string Reserved5;
  std::string Reserved6;
  std::string Reserved7;
  std::string Reserved8;
  std::string Reserved9;
  std::string Reserved10;
  std::string F1Link;
  std::string ExitLink;
  std::string ConfigBannerLink;
  std::string ExitBannerLink;
  std::string Reserved15;
  std::string Reserved16;
  std::string EffectList;
  std::string Translation;

  bool operator==(const TSCVarSizeInfo&) const = default;
};

// Everything the reader keeps of a package. The tables are empty when it was read in the
// configuration form.
struct PackageData {
  PackageTrailer trailer;
  TSCVarSizeInfo strings;
  std::vector<SlideItemRecord> items;
  std::vector<MaskRecord> masks;
  std::vector<EnterSoundRecord> enter_sounds;
  std::vector<MelodyRecord> melodies;
  int64_t file_size = 0;      // size of the whole file the package was read from
  int64_t package_start = 0;  // P = file_size - PackageSize
  bool tables_read = false;   // false for the configuration form
  // Embedded files whose record points outside the package body or gives a negative size,
  // one text each ("slide item 1: data lies outside the package body"). Their records stay
  // in the tables so that indexes keep their meaning, but they are never extracted.
  std::vector<std::string> unusable_files;
};

// The sizes of sections 1-10 in file order (index 0 = section 1).
inline std::array<int32_t, kSizedSectionCount> SectionSizes(const PackageTrailer& t) {
  return {t.FlashControlSize,     t.PreviewPictureSize, t.ConfigBannerSize, t.ExitBannerPackedSize,
          t.LogoPackedSize,       t.ItemTableSize,      t.MaskTableSize,    t.EnterSoundTableSize,
          t.BackgroundPackedSize, t.MelodySectionSize};
}

// Offset of a section's first byte from P: the sum of the sizes of the sections before it.
inline int64_t SectionOffset(const PackageTrailer& t, Section section) {
  const auto sizes = SectionSizes(t);
  int64_t offset = 0;
  for (int i = 0; i < static_cast<int>(section) - 1 && i < kSizedSectionCount; ++i) {
    offset += sizes[i];
  }
  return offset;
}

}  // namespace package
