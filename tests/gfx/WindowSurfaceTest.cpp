#include "gfx/WindowSurface.h"

#include <gtest/gtest.h>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

using testing::NumberedBitmap;

// Every case copies from a numbered 4 x 3 source whose pixels are half transparent, onto a
// 5 x 4 surface filled with a marker; the surface must get exactly the clipped copy, made
// opaque, and the returned rect must name exactly the pixels that changed.
TEST(WindowSurface, CopiesClippedAndOpaque) {
  struct Case {
    const char* name;
    Rect dst, src;
    Rect changed;
  };
  const Case cases[] = {
      {"whole, unscaled", {0, 0, 4, 3}, {0, 0, 4, 3}, {0, 0, 4, 3}},
      {"moved", {1, 1, 3, 3}, {2, 0, 4, 2}, {1, 1, 3, 3}},
      {"beyond the surface's right and bottom", {3, 2, 7, 5}, {0, 0, 4, 3}, {3, 2, 5, 4}},
      {"beyond the surface's left and top", {-2, -1, 2, 2}, {0, 0, 4, 3}, {0, 0, 2, 2}},
      {"source rect beyond its bitmap", {0, 0, 4, 3}, {1, 1, 5, 4}, {0, 0, 3, 2}},
      {"stretched twice as wide", {0, 0, 4, 1}, {0, 0, 2, 1}, {0, 0, 4, 1}},
      {"off the surface", {6, 0, 8, 2}, {0, 0, 2, 2}, {}},
      {"empty source", {0, 0, 2, 2}, {1, 1, 1, 1}, {}},
  };
  Bitmap32 src = NumberedBitmap(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, src.GetPixel(x, y) & 0x80FFFFFFu);
  constexpr Pixel kMarker = 0xFF123456u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 surface(5, 4);
    surface.Clear(kMarker);
    const Rect changed = CopyToWindowSurface(surface, c.dst, src, c.src);
    EXPECT_EQ(changed, c.changed);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const bool inside =
            x >= changed.Left && x < changed.Right && y >= changed.Top && y < changed.Bottom;
        if (!inside) {
          EXPECT_EQ(surface.GetPixel(x, y), kMarker) << x << "," << y;
          continue;
        }
        // Nearest source pixel for this surface pixel (exact for the unscaled cases).
        const int sx = c.src.Left + (x - c.dst.Left) * c.src.Width() / c.dst.Width();
        const int sy = c.src.Top + (y - c.dst.Top) * c.src.Height() / c.dst.Height();
        EXPECT_EQ(surface.GetPixel(x, y), src.GetPixel(sx, sy) | 0xFF000000u) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace gfx
