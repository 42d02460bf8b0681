#include "package/TempFiles.h"

#include <unistd.h>

#include "package/format/PackageText.h"

namespace package {

std::string_view MaskFileName(uint8_t format) {
  switch (format) {
    case 0:
      return "SSMASK.bmp";
    case 1:
      return "SSMASK.png";
    default:
      return "SSMASK.gif";
  }
}

std::string TempFilePath(std::string_view folder, std::string_view tag,
                         std::string_view extension) {
  std::string path(folder);
  // Without a private folder there is no safe place; an empty name makes the write fail
  // instead of landing in the working directory.
  if (path.empty()) return {};
  path += tag;
  for (const char c : PackageTextToUtf8(extension)) path += (c == '/' || c == '\0') ? '_' : c;
  return path;
}

void DeleteTempFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace package
