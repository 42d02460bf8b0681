#include "slideshow/OrientImage.h"

#include <QTransform>

namespace slideshow {
namespace {

// Qt turns by quarter turns with its block-wise rotation, without resampling.
QImage Turned(const QImage& image, int degrees) {
  return image.transformed(QTransform().rotate(degrees));
}

}  // namespace

QImage OrientImage(const QImage& image, int orientation) {
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      return Turned(image.mirrored(true, false), 270);
    case 6:
      return Turned(image, 90);
    case 7:
      return Turned(image.mirrored(true, false), 90);
    case 8:
      return Turned(image, 270);
    default:
      return image;
  }
}

}  // namespace slideshow
