#pragma once

// Builds a saver package from records, strings and media bytes and appends it to a copy of
// the run-time. Every size, count and offset of the package is computed here; whatever the
// description holds in those fields is ignored.
//
// Layout written: sections 1-11 in order, then the data of the slide items, masks and enter
// sounds, then the trailer and the magic. Melody data follows the melody records inside
// section 10, as the reader expects.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/format/Records.h"

namespace package {

struct EmbeddedMedia {
  std::vector<uint8_t> bytes;  // the file as it is extracted
  bool compressed = false;     // store as one zlib stream
};

struct SlideEntry {
  SlideItemRecord record;
  EmbeddedMedia media;
};
struct MaskEntry {
  MaskRecord record;
  EmbeddedMedia media;
};
struct EnterSoundEntry {
  EnterSoundRecord record;
  EmbeddedMedia media;
};
struct MelodyEntry {
  MelodyRecord record;
  EmbeddedMedia media;
};

struct PackageDescription {
  PackageTrailer trailer;  // settings; sizes, counts and PackageSize are recomputed
  TSCVarSizeInfo strings;
  // Sections with a fixed storage: the first three plain, the other three compressed.
  // An empty vector leaves the section out.
  std::vector<uint8_t> flash_control;
  std::vector<uint8_t> preview_picture;
  std::vector<uint8_t> config_banner;
  std::vector<uint8_t> exit_banner;  // type by trailer.ExitBannerExt
  std::vector<uint8_t> logo;         // type by trailer.LogoExt
  std::vector<uint8_t> background;   // type by trailer.BackgroundExt
  std::vector<SlideEntry> slides;
  std::vector<MaskEntry> masks;
  std::vector<EnterSoundEntry> enter_sounds;
  std::vector<MelodyEntry> melodies;
};

// One zlib stream (RFC 1950) of `bytes`.
[[nodiscard]] base::Result<std::vector<uint8_t>> CompressZlib(const std::vector<uint8_t>& bytes);

// The bytes to append to a run-time: package body, trailer and magic.
[[nodiscard]] base::Result<std::vector<uint8_t>> BuildPackage(
    const PackageDescription& description);

// Writes `output_path` as a copy of `runtime_path` followed by the package. The output appears
// whole or not at all (written beside it, then renamed) and keeps the run-time's permissions.
[[nodiscard]] base::Status WriteSaver(const std::string& runtime_path,
                                      const std::string& output_path,
                                      const PackageDescription& description);

// The same with package bytes made elsewhere (body, trailer and magic), written as they are.
[[nodiscard]] base::Status WriteSaverWithPackage(const std::string& runtime_path,
                                                 const std::string& output_path,
                                                 const std::vector<uint8_t>& package);

}  // namespace package
