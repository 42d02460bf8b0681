/*
 * Extracts one embedded picture to a temporary file, reads it with the given reader, and deletes
 * the file before returning the picture or the first error.
 */
#include "package/ExtractedPicture.h"

#include "package/TempFiles.h"

namespace package {

base::Result<QImage> ReadExtractedPicture(const PackageFile& data, const EmbeddedRange& range,
                                          const std::string& file, const PictureFileReader& read) {
  if (file.empty()) return base::Result<QImage>::Error("no private temporary folder");
  const base::Status extracted = data.Extract(range, file);
  base::Result<QImage> picture =
      extracted.ok() ? read(file) : base::Result<QImage>::Error(extracted.error());
  // The deletion runs after success and failure alike, including a failed extraction.
  DeleteTempFile(file);
  return picture;
}

}  // namespace package
