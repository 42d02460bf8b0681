#pragma once

#include <cstdint>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

class QImage;

namespace slideshow {

// The style codes FillGradient draws.
enum GradientStyle : uint8_t {
  kGradientHorizontal = 0,
  kGradientVertical = 1,
  kGradientElliptic = 2,
  kGradientRectangular = 3,
  kGradientMirroredVertical = 4,
  kGradientMirroredHorizontal = 5,
  kGradientPinwheel = 10,
  kGradientDiagonalBow = 12,
};

// Fills a rect.Right x rect.Bottom area at the canvas origin (Left and Top are not used)
// with a two-colour gradient (colours 0x00BBGGRR, negative = system colour), clipped to
// the canvas. The picture is that of drawing the style's bands one over the other in
// order, computed per row so each pixel is written once.
//
// Rasterisation of the bands: rectangles cover left <= x < right, top <= y < bottom; an
// ellipse or polygon covers the pixels whose centre (x + 0.5, y + 0.5) lies inside it or
// on its outline; an ellipse is inscribed in its (normalised) bounding box; a shape of
// zero area covers nothing. Pixels no band covers keep the start colour (only very small
// areas have any), as does any style code other than the eight above.
void FillGradient(gfx::Bitmap32& canvas, uint8_t style, int32_t start_color, int32_t end_color,
                  const gfx::Rect& rect);

// The same on an ordinary image. 32-bit images are written in place (the image is the
// caller's memory and nothing shows it until the call returns); other formats get the
// gradient drawn off-screen and copied in one piece.
void FillGradient(QImage& canvas, uint8_t style, int32_t start_color, int32_t end_color,
                  const gfx::Rect& rect);

// The core: renders into rows of `stride` pixels, clip_w x clip_h of them writable.
void RenderGradient(gfx::Pixel* bits, int stride, int clip_w, int clip_h, uint8_t style,
                    int32_t start_color, int32_t end_color, int width, int height);

}  // namespace slideshow
