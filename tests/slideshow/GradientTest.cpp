#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <string>

#include "gfx/Color.h"
#include "slideshow/Gradient.h"
#include "slideshow/GradientReference.h"
#include "slideshow/MulDiv.h"

namespace slideshow {
namespace {

constexpr uint8_t kAllStyles[] = {0, 1, 2, 3, 4, 5, 10, 12};
constexpr int32_t kWhite = 0x00FFFFFF;
constexpr int32_t kBlack = 0x00000000;

gfx::Bitmap32 Render(uint8_t style, int32_t c1, int32_t c2, int w, int h) {
  gfx::Bitmap32 bm(w, h);
  FillGradient(bm, style, c1, c2, gfx::Rect{0, 0, w, h});
  return bm;
}

// First differing pixel, or an empty string when the two pictures agree.
std::string FirstDifference(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %08X instead of %08X", x, y, a.GetPixel(x, y),
                      b.GetPixel(x, y));
        return text;
      }
    }
  }
  return {};
}

TEST(MulDivTest, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {1, 1, 2, 1},
      {3, 1, 2, 2},
      {5, 1, 2, 3},
      {-1, 1, 2, -1},
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {255, 255, 255, 255},
      {7, 1024, 256, 28},
      {1, 5, 0, -1},
      {0, 0, 0, -1},
      {0x40000000, 4, 1, -1},                // does not fit in 32 bits
      {0x40000000, 4, 2, -1},                // 2^31 is one too many
      {1000000, 1000000, 1000000, 1000000},  // needs the 64-bit intermediate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(FillGradientTest, HorizontalWhiteToBlackHasFourColumnBands) {
  const gfx::Bitmap32 bm = Render(kGradientHorizontal, kWhite, kBlack, 1024, 3);
  for (int i = 0; i <= 255; ++i) {
    const uint8_t grey = static_cast<uint8_t>(255 - i);
    for (int x = 4 * i; x < 4 * i + 4; ++x) {
      ASSERT_EQ(bm.GetPixel(x, 2), gfx::MakePixel(grey, grey, grey)) << "column " << x;
    }
  }
}

TEST(FillGradientTest, MirroredVerticalAtHeightTen) {
  // Start red, end blue: D = 5, so step i has red 255 - 51 i and blue 51 i.
  const gfx::Bitmap32 bm = Render(kGradientMirroredVertical, 0x000000FF, 0x00FF0000, 2, 10);
  const int expected_step[10] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
  for (int y = 0; y < 10; ++y) {
    const int s = expected_step[y];
    EXPECT_EQ(bm.GetPixel(1, y), gfx::MakePixel(uint8_t(255 - 51 * s), 0, uint8_t(51 * s)))
        << "row " << y;
  }
  EXPECT_EQ(bm.GetPixel(0, 5), gfx::ColorToPixel(0x00FF0000));  // the end colour
}

TEST(FillGradientTest, MirroredStylesBelowTwoLinesDrawNoBands) {
  // With n = 0 the colour steps are undefined; the area keeps the start colour instead of
  // a colour one below it in every channel.
  const int32_t start = 0x00000000;
  for (auto [style, w, h] : {std::tuple{kGradientMirroredVertical, 5, 1},
                             std::tuple{kGradientMirroredHorizontal, 1, 5}}) {
    const gfx::Bitmap32 bm = Render(style, start, kWhite, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) EXPECT_EQ(bm.GetPixel(x, y), gfx::kOpaqueBlack);
    }
  }
}

TEST(FillGradientTest, EqualColoursGiveUniformAreaInEveryStyle) {
  const int32_t color = 0x00336699;
  for (uint8_t style : kAllStyles) {
    const gfx::Bitmap32 bm = Render(style, color, color, 97, 61);
    for (int y = 0; y < bm.Height(); ++y) {
      for (int x = 0; x < bm.Width(); ++x) {
        ASSERT_EQ(bm.GetPixel(x, y), gfx::ColorToPixel(color))
            << "style " << int(style) << " at " << x << "," << y;
      }
    }
  }
}

TEST(FillGradientTest, LandmarksOfEachStyle) {
  // Black to white on 400 x 300: where the start colour, the end colour and the middle lie.
  struct Case {
    uint8_t style;
    int x, y;
    int grey_min, grey_max;
  } cases[] = {
      {kGradientHorizontal, 0, 150, 0, 0},
      {kGradientHorizontal, 399, 0, 255, 255},
      {kGradientVertical, 200, 0, 0, 0},
      {kGradientVertical, 0, 299, 255, 255},
      {kGradientElliptic, 0, 0, 0, 40},
      {kGradientElliptic, 201, 151, 250, 255},
      {kGradientRectangular, 0, 299, 0, 0},
      {kGradientRectangular, 200, 150, 250, 255},
      {kGradientMirroredVertical, 7, 0, 0, 0},
      {kGradientMirroredVertical, 7, 150, 255, 255},
      {kGradientMirroredHorizontal, 0, 9, 0, 0},
      {kGradientMirroredHorizontal, 200, 9, 255, 255},
      {kGradientPinwheel, 0, 1, 0, 3},
      {kGradientPinwheel, 398, 1, 250, 255},
      {kGradientDiagonalBow, 0, 0, 0, 0},
      {kGradientDiagonalBow, 399, 299, 0, 0},
      {kGradientDiagonalBow, 199, 149, 250, 255},
  };
  for (const Case& c : cases) {
    const gfx::Bitmap32 bm = Render(c.style, kBlack, kWhite, 400, 300);
    const int grey = gfx::BlueOf(bm.GetPixel(c.x, c.y));
    EXPECT_GE(grey, c.grey_min) << "style " << int(c.style) << " at " << c.x << "," << c.y;
    EXPECT_LE(grey, c.grey_max) << "style " << int(c.style) << " at " << c.x << "," << c.y;
  }
}

// The per-row renderer against the band-by-band painting, over sizes that hit the small
// cases (n = 0, degenerate shapes, crossed ellipse boxes) and odd/even halves.
TEST(FillGradientTest, MatchesBandByBandPaintingOverASweep) {
  std::mt19937 rng(20261215);
  const int sizes[][2] = {{1, 1},   {1, 7},   {7, 1},     {2, 2},     {3, 5},    {4, 4},
                          {9, 16},  {16, 9},  {31, 17},   {64, 64},   {100, 37}, {255, 3},
                          {256, 2}, {257, 5}, {150, 151}, {301, 200}, {419, 233}};
  for (uint8_t style : kAllStyles) {
    for (const auto& size : sizes) {
      const int32_t c1 = static_cast<int32_t>(rng() & 0xFFFFFF);
      const int32_t c2 = static_cast<int32_t>(rng() & 0xFFFFFF);
      const gfx::Bitmap32 fast = Render(style, c1, c2, size[0], size[1]);
      const gfx::Bitmap32 slow = testing::ReferenceGradient(style, c1, c2, size[0], size[1]);
      ASSERT_EQ(FirstDifference(fast, slow), "")
          << "style " << int(style) << " " << size[0] << "x" << size[1] << std::hex << " colours "
          << c1 << " " << c2;
    }
  }
}

TEST(FillGradientTest, LargeSizesMatchBandByBandPainting) {
  // Sizes where the last ellipse box has crossed over and the bands are many pixels wide.
  for (uint8_t style : {kGradientElliptic, kGradientPinwheel, kGradientDiagonalBow}) {
    const gfx::Bitmap32 fast = Render(style, 0x000080FF, 0x00FF2000, 640, 360);
    const gfx::Bitmap32 slow = testing::ReferenceGradient(style, 0x000080FF, 0x00FF2000, 640, 360);
    ASSERT_EQ(FirstDifference(fast, slow), "") << "style " << int(style);
  }
}

TEST(FillGradientTest, UsesOnlyRightAndBottomAndClipsToTheCanvas) {
  for (uint8_t style : kAllStyles) {
    const gfx::Bitmap32 whole = Render(style, 0x00102030, 0x00F0E0D0, 120, 80);
    // Left and Top are ignored: the gradient still starts at the origin.
    gfx::Bitmap32 shifted(120, 80);
    FillGradient(shifted, style, 0x00102030, 0x00F0E0D0, gfx::Rect{30, 20, 120, 80});
    EXPECT_EQ(FirstDifference(shifted, whole), "") << "style " << int(style);
    // A canvas smaller than the gradient shows its top-left part.
    gfx::Bitmap32 small(50, 40);
    FillGradient(small, style, 0x00102030, 0x00F0E0D0, gfx::Rect{0, 0, 120, 80});
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 50; ++x) ASSERT_EQ(small.GetPixel(x, y), whole.GetPixel(x, y));
    }
    // A larger canvas keeps what lies outside the gradient.
    gfx::Bitmap32 large(130, 90);
    large.Clear(0x12345678);
    FillGradient(large, style, 0x00102030, 0x00F0E0D0, gfx::Rect{0, 0, 120, 80});
    EXPECT_EQ(large.GetPixel(125, 10), 0x12345678u);
    EXPECT_EQ(large.GetPixel(10, 85), 0x12345678u);
    EXPECT_EQ(large.GetPixel(119, 79), whole.GetPixel(119, 79));
  }
}

TEST(FillGradientTest, ImageCanvasGetsTheSamePixels) {
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
    QImage image(90, 70, format);
    image.fill(Qt::green);
    FillGradient(image, kGradientPinwheel, 0x000000FF, 0x00FFFF00, gfx::Rect{0, 0, 90, 70});
    const gfx::Bitmap32 expected = Render(kGradientPinwheel, 0x000000FF, 0x00FFFF00, 90, 70);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 90; ++x) {
        ASSERT_EQ(image.pixel(x, y), expected.GetPixel(x, y)) << format << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace slideshow
