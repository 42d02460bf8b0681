#pragma once

// A saver holding one photo as its only slide, for the benches that time a slide's way
// from the package to the screen. The run-time part of the saver can be any file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/format/PackageWriter.h"

namespace bench {

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `saver` (a stand-in run-time beside it in `dir`) with `photo` as its one slide;
// ends the bench when it cannot.
inline void WritePhotoSaver(const std::string& dir, const std::string& photo,
                            const std::string& saver) {
  const std::string runtime = dir + "/runtime";
  std::ofstream(runtime, std::ios::binary) << "runtime";
  package::PackageDescription description;
  description.strings.Title = "Bench";
  package::SlideEntry slide;
  slide.record.FileExt = ".JPG";
  slide.media.bytes = FileBytes(photo);
  description.slides.push_back(std::move(slide));
  if (const base::Status status = package::WriteSaver(runtime, saver, description); !status.ok()) {
    std::fprintf(stderr, "cannot write the saver: %s\n", status.error().c_str());
    std::exit(1);
  }
}

// The saver's package read whole; ends the bench when it cannot be.
inline package::PackageFile ReadSaver(const std::string& saver) {
  auto read = package::PackageFile::Open(saver, package::ReadForm::Full);
  if (!read.ok()) {
    std::fprintf(stderr, "cannot read the saver: %s\n", read.error().c_str());
    std::exit(1);
  }
  return std::move(read.value());
}

}  // namespace bench
