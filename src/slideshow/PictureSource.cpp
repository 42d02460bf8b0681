#include "slideshow/PictureSource.h"

#include <QFileInfo>
#include <QImageReader>

namespace slideshow {

std::optional<QImage> LoadPictureWithQt(const std::string& path) {
  const QString file = QString::fromStdString(path);
  QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace slideshow
