/*
 * Reads a whole picture file through Qt's readers, with the file's extension as the format hint,
 * and turns any failure into nullopt.
 */
#include "slideshow/PictureSource.h"

#include <QFileInfo>

#include "gfx/WholePictureReader.h"

namespace slideshow {

std::optional<QImage> LoadPictureWithQt(const std::string& path) {
  const QString file = QString::fromStdString(path);
  base::Result<QImage> image = gfx::ReadWholePicture(file, QFileInfo(file).suffix().toLatin1());
  if (!image.ok()) return std::nullopt;
  return std::move(image.value());
}

}  // namespace slideshow
