#pragma once

#include <QImage>

#include "gfx/Bitmap32.h"

namespace slideshow {

// Small bridges between Bitmap32 and QImage for the slideshow's drawing. Bitmap32 keeps
// its bytes in QImage::Format_ARGB32 order, so wrapping costs no copy.

// A QImage over the bitmap's own pixels (valid while the bitmap is neither resized nor
// destroyed), at 96 dots per inch so that point sizes give the usual pixel sizes.
QImage WrapBitmap(gfx::Bitmap32& bitmap);

// Copies image's area (0, 0, out.Width(), out.Height()) into out; what lies outside the
// image stays as it was. Pixels without alpha read as opaque.
void ReadImageInto(const QImage& image, gfx::Bitmap32& out);

// Copies bitmap to image at (0, 0), clipped to the image: a plain pixel copy.
void WriteBitmapTo(const gfx::Bitmap32& bitmap, QImage& image);

// out := image's pixels and size (alpha 255 where the image has none).
void AssignFromImage(gfx::Bitmap32& out, const QImage& image);

}  // namespace slideshow
