#pragma once

// Where each embedded file of a package lies in the file, how it is stored and what it
// becomes when extracted. Extraction and the package tool work from these ranges.

#include <cstdint>
#include <string>
#include <vector>

#include "package/format/Records.h"

namespace package {

enum class EmbeddedKind {
  FlashControl,    // section 1, plain
  PreviewPicture,  // section 2, plain .BMP
  ConfigBanner,    // section 3, plain .BMP
  ExitBanner,      // section 4, zlib
  Logo,            // section 5, zlib
  Background,      // section 9, zlib
  SlideItem,
  Mask,
  EnterSound,
  Melody,
};

struct EmbeddedRange {
  EmbeddedKind kind = EmbeddedKind::SlideItem;
  int index = -1;           // position in its table; -1 for sections
  int64_t offset = 0;       // absolute position in the file
  int64_t stored_size = 0;  // bytes the file holds
  int64_t size = 0;         // bytes after extraction
  bool compressed = false;  // one zlib stream of stored_size bytes
  std::string ext;          // the extension the package gives the file ("" when none)
};

// Absolute ranges. The index must be valid for the table (the tables must have been read).
EmbeddedRange SectionRange(const PackageData& data, EmbeddedKind kind);
EmbeddedRange SlideItemRange(const PackageData& data, int index);
EmbeddedRange MaskRange(const PackageData& data, int index);
EmbeddedRange EnterSoundRange(const PackageData& data, int index);
EmbeddedRange MelodyRange(const PackageData& data, int index);

// Every embedded file present: sections whose size is greater than 0, then every record of the
// four tables in order.
std::vector<EmbeddedRange> ListEmbeddedFiles(const PackageData& data);

// Empty when the range is a sane byte count inside the package body, else what is wrong.
std::string CheckRange(const PackageData& data, const EmbeddedRange& range);

// "slide 3", "background", ... for messages.
std::string DescribeRange(const EmbeddedRange& range);

}  // namespace package
