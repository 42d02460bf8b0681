#include <gtest/gtest.h>

#include "slideshow/Placement.h"

namespace slideshow {
namespace {

int NoRandom(int) { return 0; }
int MaxRandom(int n) { return n > 0 ? n - 1 : 0; }

TEST(PlacePicture, ModesByTheNumbers) {
  const struct {
    int mode, W, H, w, h;
    gfx::Rect expected;
  } cases[] = {
      {0, 1024, 768, 1000, 500, {0, 128, 1024, 640}},  // width limits
      {0, 1024, 768, 500, 1000, {320, 0, 704, 768}},   // height limits (nw = 384)
      {0, 1025, 768, 502, 1000, {320, 0, 704, 768}},   // nw = 385: halves truncate, 384 wide
      {1, 800, 600, 1000, 500, {0, 0, 800, 600}},
      {2, 800, 600, 1000, 500, {-100, 50, 900, 550}},  // cropped both sides
      {4, 800, 600, 1000, 500, {0, 100, 800, 500}},    // too big: fitted
      {4, 800, 600, 400, 300, {200, 150, 600, 450}},   // fits: centred
      {3, 800, 600, 800, 600, {0, 0, 800, 600}},       // Random(0) both ways
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacePicture(c.mode, c.W, c.H, c.w, c.h, NoRandom), c.expected)
        << "mode " << c.mode << " " << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
  }
}

TEST(PlacePicture, RandomPlacesStayWithinTheirRanges) {
  // Mode 3, larger than the frame: shifted up/left by at most the overhang.
  EXPECT_EQ(PlacePicture(3, 800, 600, 1000, 700, MaxRandom), (gfx::Rect{-199, -99, 801, 601}));
  // Mode 3 / 5 smaller: anywhere inside.
  EXPECT_EQ(PlacePicture(3, 800, 600, 200, 100, MaxRandom), (gfx::Rect{599, 499, 799, 599}));
  EXPECT_EQ(PlacePicture(5, 800, 600, 200, 100, MaxRandom), (gfx::Rect{599, 499, 799, 599}));
  // Mode 5 too big: fitted (0,100,800,500) then moved by Random(2 * 100) vertically.
  EXPECT_EQ(PlacePicture(5, 800, 600, 1000, 500, MaxRandom), (gfx::Rect{0, 199, 800, 599}));
  EXPECT_EQ(PlacePicture(5, 800, 600, 1000, 500, NoRandom), (gfx::Rect{0, 0, 800, 400}));
  // Unknown modes behave like an oversized mode 5.
  EXPECT_EQ(PlacePicture(9, 800, 600, 1000, 500, NoRandom), (gfx::Rect{0, 0, 800, 400}));
}

}  // namespace
}  // namespace slideshow
