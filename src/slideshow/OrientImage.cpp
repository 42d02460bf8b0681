#include "slideshow/OrientImage.h"

#include <QTransform>
#include <algorithm>
#include <cstdint>

namespace slideshow {
namespace {

// Qt turns by quarter turns with its block-wise rotation, without resampling.
QImage Turned(const QImage& image, int degrees) {
  return image.transformed(QTransform().rotate(degrees));
}

// Orientations 5 (transpose) and 7 (transverse) in one pass over 32-bit pixels, where Qt
// needs a mirror and a turn. Walks tiles so that both the reads down the source's columns
// and the writes along the output's rows stay in cache.
template <bool kTransverse>
QImage Transposed(const QImage& source) {
  const int w = source.width(), h = source.height();
  QImage out(h, w, source.format());
  if (out.isNull()) return out;
  constexpr int kTile = 64;
  for (int tile_y = 0; tile_y < w; tile_y += kTile) {
    const int end_y = std::min(tile_y + kTile, w);
    for (int tile_x = 0; tile_x < h; tile_x += kTile) {
      const int end_x = std::min(tile_x + kTile, h);
      for (int y = tile_y; y < end_y; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        const int column = kTransverse ? w - 1 - y : y;
        for (int x = tile_x; x < end_x; ++x) {
          const int source_row = kTransverse ? h - 1 - x : x;
          row[x] = reinterpret_cast<const uint32_t*>(source.constScanLine(source_row))[column];
        }
      }
    }
  }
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

}  // namespace slideshow
