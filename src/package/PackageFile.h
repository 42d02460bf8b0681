#pragma once

// A saver package together with the file it was read from. Every embedded file (slides,
// masks, sounds, melodies, banners, logo, background, the wallpaper's source) is extracted
// through this one object, so the bytes always come from the file whose tables say where
// they lie: no caller can pair the tables of one file with the bytes of another.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Result.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/Records.h"

namespace package {

class PackageFile : public PackageData {
 public:
  // No file: every extraction fails.
  PackageFile() = default;

  // Opens `path` and reads the package at its end in `form`. The file stays open while this
  // object or a copy of it lives, and extractions read that open file: a saver replaced under
  // its name while it runs still plays the bytes its tables describe.
  [[nodiscard]] static base::Result<PackageFile> Open(const std::string& path, ReadForm form);
  // Opens `path` with tables the caller already holds (written or read before by it).
  [[nodiscard]] static base::Result<PackageFile> OpenWith(const std::string& path,
                                                          PackageData data);

  // The name it was opened under, for messages.
  const std::string& Path() const { return path_; }

  // Extracts a range of this package's tables to `dest_file`, after checking that it lies
  // inside the package body and within the size its kind may take (ExtractionLimit). An
  // error on any failure says why.
  base::Status Extract(const EmbeddedRange& range, const std::string& dest_file) const;

 private:
  class OpenFile;
  // A name for the open file that other code can open again: the same file, whatever has
  // happened to `path_` since.
  std::string OpenFileName() const;

  std::string path_;
  std::shared_ptr<const OpenFile> file_;
};

}  // namespace package
