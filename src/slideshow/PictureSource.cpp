#include "slideshow/PictureSource.h"

#include <QFileInfo>

#include "gfx/WholePictureReader.h"

namespace slideshow {

std::optional<QImage> LoadPictureWithQt(const std::string& path) {
  const QString file = QString::fromStdString(path);
  QImage image = gfx::ReadWholePicture(file, QFileInfo(file).suffix().toLatin1());
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace slideshow
