#pragma once

#include <QImage>

#include "gfx/Bitmap32.h"

namespace slideshow {

// The picture as an EXIF orientation (1-8) says it is meant to be seen: 2 mirrored
// left-right, 3 turned 180 degrees, 4 mirrored top-bottom, 5 transposed, 6 turned 90 degrees
// clockwise, 7 transverse, 8 turned 90 degrees anticlockwise. 1 and unknown values: as it
// is. Exact: no pixel is resampled.
QImage OrientImage(const QImage& image, int orientation);

// The same for a bitmap, in place (the turns that swap the sides go through one new
// bitmap). Pixels as OrientImage gives them for a 32-bit image. Any thread.
void OrientBitmap(gfx::Bitmap32& bitmap, int orientation);

}  // namespace slideshow
