#include "package/ExtractedPicture.h"

#include "package/TempFiles.h"

namespace package {

base::Result<QImage> ReadExtractedPicture(const PackageFile& data, const EmbeddedRange& range,
                                          const std::string& file, const PictureFileReader& read) {
  if (file.empty()) return base::Result<QImage>::Error("no private temporary folder");
  const base::Status extracted = data.Extract(range, file);
  std::string error = extracted.error();
  QImage picture;
  if (extracted.ok()) picture = read(file, &error);
  DeleteTempFile(file);
  if (picture.isNull()) return base::Result<QImage>::Error(error);
  return picture;
}

}  // namespace package
