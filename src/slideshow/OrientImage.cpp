#include "slideshow/OrientImage.h"

#include <QTransform>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace slideshow {
namespace {

// Qt turns by quarter turns with its block-wise rotation, without resampling.
QImage Turned(const QImage& image, int degrees) {
  return image.transformed(QTransform().rotate(degrees));
}

// The turns that swap the sides, over 32-bit pixels: output pixel (x, y) of the h x w
// result is source pixel (column y, row x), the column counted from the right when
// kFromRight and the row from the bottom when kFromBottom (transpose: neither; 90 degrees
// clockwise: kFromBottom; anticlockwise: kFromRight; transverse: both). Walks tiles so
// that both the reads down the source's columns and the writes along the output's rows
// stay in cache. Strides in pixels.
template <bool kFromRight, bool kFromBottom>
void TransposeTiles(const uint32_t* src, size_t src_stride, int w, int h, uint32_t* out,
                    size_t out_stride) {
  constexpr int kTile = 64;
  for (int tile_y = 0; tile_y < w; tile_y += kTile) {
    const int end_y = std::min(tile_y + kTile, w);
    for (int tile_x = 0; tile_x < h; tile_x += kTile) {
      const int end_x = std::min(tile_x + kTile, h);
      for (int y = tile_y; y < end_y; ++y) {
        uint32_t* row = out + static_cast<size_t>(y) * out_stride;
        const int column = kFromRight ? w - 1 - y : y;
        for (int x = tile_x; x < end_x; ++x) {
          const int source_row = kFromBottom ? h - 1 - x : x;
          row[x] = src[static_cast<size_t>(source_row) * src_stride + column];
        }
      }
    }
  }
}

// Orientations 5 (transpose) and 7 (transverse) in one pass, where Qt needs a mirror and
// a turn.
template <bool kTransverse>
QImage Transposed(const QImage& source) {
  QImage out(source.height(), source.width(), source.format());
  if (out.isNull()) return out;
  TransposeTiles<kTransverse, kTransverse>(reinterpret_cast<const uint32_t*>(source.constBits()),
                                           source.bytesPerLine() / 4, source.width(),
                                           source.height(), reinterpret_cast<uint32_t*>(out.bits()),
                                           out.bytesPerLine() / 4);
  return out;
}

}  // namespace

QImage OrientImage(const QImage& image, int orientation) {
  const bool direct = image.depth() == 32;
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      return direct ? Transposed<false>(image) : Turned(image.mirrored(true, false), 270);
    case 6:
      return Turned(image, 90);
    case 7:
      return direct ? Transposed<true>(image) : Turned(image.mirrored(true, false), 90);
    case 8:
      return Turned(image, 270);
    default:
      return image;
  }
}

void OrientBitmap(gfx::Bitmap32& bitmap, int orientation) {
  if (orientation >= 2 && orientation <= 4) {
    if (orientation != 4) bitmap.FlipHorz();
    if (orientation != 2) bitmap.FlipVert();
    return;
  }
  if (orientation < 5 || orientation > 8 || bitmap.Empty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  gfx::Bitmap32 turned(h, w);
  const uint32_t* src = bitmap.Bits();
  uint32_t* out = turned.Bits();
  switch (orientation) {
    case 5:
      TransposeTiles<false, false>(src, w, w, h, out, h);
      break;
    case 6:
      TransposeTiles<false, true>(src, w, w, h, out, h);
      break;
    case 7:
      TransposeTiles<true, true>(src, w, w, h, out, h);
      break;
    default:
      TransposeTiles<true, false>(src, w, w, h, out, h);
      break;
  }
  bitmap.SwapPixels(turned);
}

}  // namespace slideshow
