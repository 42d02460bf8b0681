#include "display/WindowSurface.h"

#include <gtest/gtest.h>

#include "gfx/BitmapFixtures.h"
#include "gfx/RowBands.h"

namespace display {

using gfx::Bitmap32;
using gfx::Pixel;
using gfx::Rect;
namespace {

using gfx::testing::NumberedBitmap;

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

// A whole frame of the surface's size is taken, not copied: the surface shows it and the
// frame gets the surface's former pixels. Any other size is copied as CopyRect copies.
TEST(WindowSurface, WholeFrameOfTheSurfacesSizeIsTakenOthersAreCopied) {
  constexpr Pixel kMarker = 0xFF123456u;
  Bitmap32 surface(4, 3);
  surface.Clear(kMarker);
  Bitmap32 frame = NumberedBitmap(4, 3);
  const Bitmap32 shown = frame;
  const Pixel* frame_pixels = frame.Bits();
  EXPECT_EQ(ShowWholeFrameOnWindowSurface(surface, frame), (Rect{0, 0, 4, 3}));
  EXPECT_EQ(surface.Bits(), frame_pixels) << "taken without a copy";
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(surface.GetPixel(x, y), shown.GetPixel(x, y)) << x << "," << y;
      EXPECT_EQ(frame.GetPixel(x, y), kMarker) << x << "," << y;
    }
  EXPECT_EQ(frame.Width(), 4);
  EXPECT_EQ(frame.Height(), 3);

  for (const Rect size : {Rect{0, 0, 6, 2}, Rect{0, 0, 2, 2}}) {
    Bitmap32 other = NumberedBitmap(size.Width(), size.Height());
    for (int y = 0; y < other.Height(); ++y)
      for (int x = 0; x < other.Width(); ++x)
        other.SetPixel(x, y, other.GetPixel(x, y) & 0x80FFFFFFu);
    const Bitmap32 kept = other;
    Bitmap32 want = surface;
    CopyToWindowSurface(want, size, other, size);
    EXPECT_EQ(ShowWholeFrameOnWindowSurface(surface, other), Intersect(size, Rect{0, 0, 4, 3}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.GetPixel(x, y), want.GetPixel(x, y));
    for (int y = 0; y < other.Height(); ++y)
      for (int x = 0; x < other.Width(); ++x)
        EXPECT_EQ(other.GetPixel(x, y), kept.GetPixel(x, y)) << "a copied frame stays as it was";
  }
}

// The copy splits its rows over the band pool: any band count draws the picture one thread
// draws, scaled or not, partly off the surface or not.
TEST(WindowSurface, BandedCopiesEqualOneThread) {
  const int saved_bands = gfx::RowBands();
  const size_t saved_min = gfx::MinBandPixels();
  gfx::SetMinBandPixels(0);  // split even these small copies
  const struct {
    const char* what;
    int src_w, src_h, dst_w, dst_h;
    Rect dst_rect, src_rect;
  } kCases[] = {
      {"1xN grown", 1, 9, 5, 23, {0, 0, 5, 23}, {0, 0, 1, 9}},
      {"odd shrink", 31, 29, 17, 13, {0, 0, 17, 13}, {0, 0, 31, 29}},
      {"part off the target", 11, 7, 19, 17, {-3, 4, 22, 31}, {1, 1, 10, 6}},
      {"unscaled", 19, 17, 19, 17, {0, 0, 19, 17}, {0, 0, 19, 17}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bitmap32 source = NumberedBitmap(c.src_w, c.src_h);
    for (int y = 0; y < c.src_h; ++y)
      for (int x = 0; x < c.src_w; ++x)
        source.SetPixel(x, y, source.GetPixel(x, y) & 0x80FFFFFFu);  // made opaque on the way
    auto draw = [&](int bands) {
      gfx::SetRowBands(bands);
      Bitmap32 out(c.dst_w, c.dst_h);
      out.Clear(0xFF123456u);
      CopyToWindowSurface(out, c.dst_rect, source, c.src_rect);
      return out;
    };
    gfx::testing::ExpectSameInEveryBandCount(draw);
  }
  gfx::SetRowBands(saved_bands);
  gfx::SetMinBandPixels(saved_min);
}

}  // namespace
}  // namespace display
