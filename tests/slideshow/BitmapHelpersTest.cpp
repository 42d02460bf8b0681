#include <gtest/gtest.h>

#include <cstdint>

#include <QImage>
#include <vector>

#include "slideshow/BitmapHelpers.h"
#include "support/Application.h"

namespace slideshow {
namespace {

using gfx::MakePixel;
using gfx::Pixel;
using gfx::Rect;

// A bitmap whose every pixel differs: (x, y) -> r = x, g = y, b = 100, alpha a.
gfx::Bitmap32 Numbered(int w, int h, uint8_t a = 255) {
  gfx::Bitmap32 bm(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bm.SetPixel(x, y, MakePixel(uint8_t(x), uint8_t(y), 100, a));
  }
  return bm;
}

bool SamePixels(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    }
  }
  return true;
}

TEST(FitRectTest, KeepsAspectCentredWithHalvesToEven) {
  struct Case {
    int dw, dh, sw, sh;
    Rect expected;
  } cases[] = {
      {800, 600, 1000, 500, {0, 100, 800, 500}},  // wider: full width
      {800, 600, 500, 1000, {250, 0, 550, 600}},  // taller: full height
      {800, 600, 400, 300, {0, 0, 800, 600}},     // same aspect: the width-limited branch
      {5, 5, 1, 2, {1, 0, 3, 5}},                 // w = round(2.5) = 2
      {7, 7, 1, 2, {1, 0, 5, 7}},                 // w = round(3.5) = 4
      {10, 10, 3, 4, {1, 0, 9, 10}},              // w = round(7.5) = 8
      {0, 600, 10, 10, {0, 0, 0, 600}},           // any zero: the whole destination
      {800, 0, 10, 10, {0, 0, 800, 0}},
      {800, 600, 0, 10, {0, 0, 800, 600}},
      {800, 600, 10, 0, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitRect(c.dw, c.dh, c.sw, c.sh), c.expected)
        << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh;
  }
}

TEST(AnchoredRectTest, PlacesByAnchorCodeWithOffsets) {
  // 20 x 10 on 100 x 80, offsets (3, 4).
  struct Case {
    int32_t anchor;
    int left, top;
  } cases[] = {
      {0, 3, 4},   {1, 77, 4},  {2, 43, 4},  {3, 3, 66},  {4, 77, 66},
      {5, 43, 66}, {6, 43, 39}, {7, 43, 39}, {8, 43, 39}, {-1, 43, 39},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnchoredRect(100, 80, 20, 10, c.anchor, 3, 4),
              (Rect{c.left, c.top, c.left + 20, c.top + 10}))
        << "anchor " << c.anchor;
  }
  // Bottom-right keeps the edges 10 and 20 pixels from the borders.
  const Rect r = AnchoredRect(640, 480, 50, 30, kAnchorBottomRight, 10, 20);
  EXPECT_EQ(r.Right, 630);
  EXPECT_EQ(r.Bottom, 460);
  // Centring something larger divides a negative difference toward zero: -5 / 2 = -2.
  EXPECT_EQ(AnchoredRect(10, 10, 15, 15, 8, 0, 0), (Rect{-2, -2, 13, 13}));
}

TEST(AnchoredRectTest, ExtremeOffsetsStayOffScreenWithoutOverflow) {
  // Offsets from the package at the ends of the int range, against every anchor: the
  // rectangle keeps its size and lies wholly off the 640 x 480 area.
  for (int32_t anchor = 0; anchor <= 6; ++anchor) {
    for (int offset : {INT32_MAX, INT32_MIN, INT32_MAX - 5, INT32_MIN + 5}) {
      const Rect r = AnchoredRect(640, 480, 50, 30, anchor, offset, offset);
      EXPECT_EQ(r.Right - r.Left, 50) << anchor << " " << offset;
      EXPECT_EQ(r.Bottom - r.Top, 30) << anchor << " " << offset;
      EXPECT_TRUE(r.Right <= 0 || r.Left >= 640 || r.Bottom <= 0 || r.Top >= 480)
          << anchor << " " << offset << ": " << r.Left << "," << r.Top;
    }
  }
}

TEST(DrawAnchoredTest, BlendsUnscaledAtTheAnchoredPlace) {
  gfx::Bitmap32 dest(10, 8);
  dest.Clear(MakePixel(0, 0, 0));
  gfx::Bitmap32 logo(3, 2);
  logo.Clear(MakePixel(255, 255, 255, 0));       // transparent
  logo.SetPixel(2, 1, MakePixel(200, 100, 50));  // one opaque pixel, bottom-right
  DrawAnchored(dest, logo, kAnchorBottomRight, 1, 1);
  EXPECT_EQ(logo.GetDrawMode(), gfx::DrawMode::kBlend);
  // The logo spans (6, 5)..(8, 6); only its opaque pixel shows.
  EXPECT_EQ(dest.GetPixel(8, 6), MakePixel(200, 100, 50));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (x == 8 && y == 6) continue;
      EXPECT_EQ(dest.GetPixel(x, y), MakePixel(0, 0, 0)) << x << "," << y;
    }
  }
}

TEST(ApplyImageEffectsTest, AppliesMirrorFlipAndGreyByFlag) {
  const gfx::Bitmap32 original = Numbered(3, 2);
  for (int32_t flags : {0, 1, 2, 3, 4, 7}) {
    gfx::Bitmap32 bm = original;
    ApplyImageEffects(bm, flags);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const int sx = (flags & 1) ? 2 - x : x;
        const int sy = (flags & 2) ? 1 - y : y;
        gfx::Bitmap32 expected_px(1, 1);
        expected_px.SetPixel(0, 0, original.GetPixel(sx, sy));
        if (flags & 4) ConvertToGrey(expected_px);
        EXPECT_EQ(bm.GetPixel(x, y), expected_px.GetPixel(0, 0))
            << "flags " << flags << " at " << x << "," << y;
      }
    }
  }
}

TEST(ConvertToGreyTest, WeighsBlueMostAndRoundsHalvesToEven) {
  struct Case {
    uint8_t b, g, r, a;
    uint8_t grey;
  } cases[] = {
      {100, 0, 0, 255, 30},                                // 0.3 on blue
      {0, 0, 100, 255, 10},                                // 0.1 on red
      {0, 100, 0, 255, 60},      {5, 0, 0, 255, 2},        // 1.5 -> 2
      {0, 0, 5, 255, 0},                                   // 0.5 -> 0
      {0, 0, 15, 255, 2},                                  // 1.5 -> 2
      {0, 0, 25, 255, 2},                                  // 2.5 -> 2
      {0, 0, 35, 255, 4},                                  // 3.5 -> 4
      {255, 255, 255, 255, 255}, {255, 255, 255, 0, 255},  // transparent stays transparent
      {10, 20, 30, 77, 18},                                // 3 + 12 + 3
  };
  // All cases in one row, twice, so both the blocked body and the tail of the loop see them.
  const int n = static_cast<int>(std::size(cases));
  gfx::Bitmap32 bm(2 * n, 1);
  for (int i = 0; i < 2 * n; ++i) {
    const Case& c = cases[i % n];
    bm.SetPixel(i, 0, MakePixel(c.r, c.g, c.b, c.a));
  }
  ConvertToGrey(bm);
  for (int i = 0; i < 2 * n; ++i) {
    const Case& c = cases[i % n];
    EXPECT_EQ(bm.GetPixel(i, 0), MakePixel(c.grey, c.grey, c.grey, c.a))
        << "pixel " << i << ": " << int(c.b) << "," << int(c.g) << "," << int(c.r);
  }
}

TEST(ApplyAlphaMaskTest, BlueOfTheStretchedMaskBecomesAlpha) {
  gfx::Bitmap32 target = Numbered(4, 2, 9);
  const gfx::Bitmap32 untouched = target;
  ApplyAlphaMask(target, nullptr);
  EXPECT_TRUE(SamePixels(target, untouched));

  gfx::Bitmap32 mask(2, 1);
  mask.SetPixel(0, 0, MakePixel(0, 0, 255));      // blue 255: opaque
  mask.SetPixel(1, 0, MakePixel(255, 255, 128));  // blue 128: half
  ApplyAlphaMask(target, &mask);                  // nearest filter: each mask pixel covers 2 x 2
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(target.GetPixel(x, y) & 0x00FFFFFFu, untouched.GetPixel(x, y) & 0x00FFFFFFu);
      EXPECT_EQ(gfx::AlphaOf(target.GetPixel(x, y)), x < 2 ? 255 : 128) << x << "," << y;
    }
  }
}

TEST(ApplyAlphaMaskTest, SameSizeMaskGivesWhatDrawingItWouldGive) {
  // The merge reads the mask as drawn onto an empty bitmap by its own draw mode and master
  // opacity; a mask of the target's size takes a shortcut that must agree.
  struct Case {
    gfx::DrawMode mode;
    uint8_t master;
    uint8_t alpha;
  } cases[] = {
      {gfx::DrawMode::kOpaque, 255, 255}, {gfx::DrawMode::kOpaque, 255, 40},
      {gfx::DrawMode::kBlend, 255, 255},  {gfx::DrawMode::kBlend, 255, 128},
      {gfx::DrawMode::kBlend, 100, 255},  {gfx::DrawMode::kBlend, 0, 255},
  };
  for (const Case& c : cases) {
    gfx::Bitmap32 mask(5, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x)
        mask.SetPixel(x, y, MakePixel(0, 0, uint8_t(40 * x + 30 * y), c.alpha));
    }
    mask.SetDrawMode(c.mode);
    mask.SetMasterAlpha(c.master);
    gfx::Bitmap32 drawn(5, 3);
    drawn.DrawStretched(drawn.BoundsRect(), mask);
    gfx::Bitmap32 target = Numbered(5, 3);
    ApplyAlphaMask(target, &mask);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(gfx::AlphaOf(target.GetPixel(x, y)), gfx::BlueOf(drawn.GetPixel(x, y)))
            << int(c.mode) << " master " << int(c.master) << " alpha " << int(c.alpha) << " at "
            << x << "," << y;
      }
    }
  }
}

class BlendPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dst_.SetSize(12, 10);
    dst_.Clear(MakePixel(10, 20, 30));
    before_ = dst_;
    picture_.SetSize(8, 6);
    picture_.Clear(MakePixel(250, 0, 0, 0));  // red, alpha 0 until made opaque
  }
  // Pixels of dst outside rect must not change.
  void ExpectOutsideUntouched(const Rect& rect) {
    for (int y = 0; y < dst_.Height(); ++y) {
      for (int x = 0; x < dst_.Width(); ++x) {
        if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom) continue;
        ASSERT_EQ(dst_.GetPixel(x, y), before_.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
  gfx::Bitmap32 dst_, before_, picture_;
  const Rect rect_{2, 3, 10, 9};  // 8 x 6: no scaling
};

TEST_F(BlendPictureTest, WithoutMaskTheOpaquePictureCoversRect) {
  BlendPicture(picture_, dst_, rect_, nullptr, true);
  for (int y = rect_.Top; y < rect_.Bottom; ++y) {
    for (int x = rect_.Left; x < rect_.Right; ++x)
      ASSERT_EQ(dst_.GetPixel(x, y), MakePixel(250, 0, 0));
  }
  ExpectOutsideUntouched(rect_);
  EXPECT_EQ(picture_.Filter(), gfx::StretchFilter::kLinear);
}

// The layered blend the opaque picture without a mask used to take: the picture made
// opaque, blended stretched onto a transparent frame-sized layer, the layer blended onto
// the frame.
gfx::Bitmap32 LayeredBlend(gfx::Bitmap32 picture, gfx::Bitmap32 dst, const Rect& rect) {
  picture.ResetAlpha();
  picture.SetFilter(gfx::StretchFilter::kLinear);
  picture.SetDrawMode(gfx::DrawMode::kBlend);
  gfx::Bitmap32 layer(dst.Width(), dst.Height());
  layer.SetDrawMode(gfx::DrawMode::kBlend);
  layer.DrawStretched(rect, picture);
  dst.Draw(0, 0, layer);
  return dst;
}

TEST_F(BlendPictureTest, OpaquePictureWithoutMaskDrawsWhatTheLayeredBlendDrew) {
  // Every pixel different, half of them not opaque; the destination partly transparent.
  gfx::Bitmap32 picture(37, 23);
  uint32_t seed = 7;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      picture.SetPixel(x, y, seed | ((x + y) % 2 ? 0xFF000000u : 0));
    }
  }
  gfx::Bitmap32 dst = Numbered(50, 40, 255);
  dst.FillRect(Rect{0, 0, 10, 40}, MakePixel(1, 2, 3, 90));
  const Rect rects[] = {
      {3, 5, 40, 28},     // own size
      {0, 0, 50, 40},     // enlarged
      {5, 9, 24, 20},     // shrunk, odd factors
      {-13, -6, 45, 33},  // partly off the top left
      {30, 20, 91, 77},   // partly off the bottom right
  };
  for (const Rect& rect : rects) {
    gfx::Bitmap32 src = picture;
    gfx::Bitmap32 out = dst;
    BlendPicture(src, out, rect, nullptr, true);
    EXPECT_TRUE(SamePixels(out, LayeredBlend(picture, dst, rect)))
        << rect.Left << "," << rect.Top << " " << rect.Width() << "x" << rect.Height();
  }
}

TEST_F(BlendPictureTest, KeptTransparencyLeavesDestination) {
  BlendPicture(picture_, dst_, rect_, nullptr, false);
  EXPECT_TRUE(SamePixels(dst_, before_));
}

TEST_F(BlendPictureTest, BlackOrEmptyMaskLeavesDestinationUnchanged) {
  // A mask that failed to load is an empty bitmap: it draws nothing onto the black mask
  // layer, so the picture is masked out entirely, like with a black mask.
  gfx::Bitmap32 black(4, 3);
  black.Clear(MakePixel(0, 0, 0));
  gfx::Bitmap32 empty;
  for (gfx::Bitmap32* mask : {&black, &empty}) {
    BlendPicture(picture_, dst_, rect_, mask, true);
    EXPECT_TRUE(SamePixels(dst_, before_)) << (mask == &empty ? "empty" : "black");
  }
}

TEST_F(BlendPictureTest, MaskGreyLevelsSetOpacityInsideRect) {
  // Left half white, right half black, at the rect's own size so no filtering mixes them.
  gfx::Bitmap32 mask(8, 6);
  mask.Clear(MakePixel(0, 0, 0));
  mask.FillRect(Rect{0, 0, 4, 6}, MakePixel(255, 255, 255));
  BlendPicture(picture_, dst_, rect_, &mask, true);
  for (int y = rect_.Top; y < rect_.Bottom; ++y) {
    for (int x = rect_.Left; x < rect_.Right; ++x) {
      const Pixel expected = x < rect_.Left + 4 ? MakePixel(250, 0, 0) : before_.GetPixel(x, y);
      ASSERT_EQ(dst_.GetPixel(x, y) & 0x00FFFFFFu, expected & 0x00FFFFFFu) << x << "," << y;
    }
  }
  ExpectOutsideUntouched(rect_);
}

TEST_F(BlendPictureTest, StretchedMaskFollowsThePicture) {
  // A 1 x 1 grey mask stretched over a larger rect gives uniform half opacity there.
  gfx::Bitmap32 mask(1, 1);
  mask.SetPixel(0, 0, MakePixel(128, 128, 128));
  const Rect big{0, 0, 12, 10};
  BlendPicture(picture_, dst_, big, &mask, true);
  const Pixel p = dst_.GetPixel(6, 5);
  EXPECT_NEAR(gfx::RedOf(p), (250 * 128 + 10 * 127) / 255, 2);
  EXPECT_NEAR(gfx::BlueOf(p), (30 * 127) / 255, 2);
}

TEST_F(BlendPictureTest, GraphicOfAnyFormatBlendsLikeABitmap) {
  testsupport::EnsureQtApplication();
  QImage graphic(8, 6, QImage::Format_RGB888);
  graphic.fill(QColor(0, 200, 0));
  BlendGraphic(graphic, dst_, rect_, nullptr, true);
  EXPECT_EQ(dst_.GetPixel(5, 5), MakePixel(0, 200, 0));
  ExpectOutsideUntouched(rect_);
}

TEST(DrawGraphicOnCanvasTest, BlendsIntoAnOrdinaryImage) {
  testsupport::EnsureQtApplication();
  QImage canvas(20, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) canvas.setPixel(x, y, qRgb(x * 10, y * 20, 7));
  }
  const QImage before = canvas.copy();
  QImage graphic(4, 4, QImage::Format_ARGB32);
  graphic.fill(QColor(255, 255, 0));

  // An empty rect writes the canvas's own pixels back; a zero size does nothing at all.
  DrawGraphicOnCanvas(graphic, canvas, Rect{5, 5, 5, 9}, 20, 10, nullptr, true);
  EXPECT_EQ(canvas, before);
  DrawGraphicOnCanvas(graphic, canvas, Rect{0, 0, 4, 4}, 0, 10, nullptr, true);
  EXPECT_EQ(canvas, before);

  DrawGraphicOnCanvas(graphic, canvas, Rect{2, 1, 6, 5}, 20, 10, nullptr, true);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
      EXPECT_EQ(canvas.pixel(x, y), inside ? qRgb(255, 255, 0) : before.pixel(x, y))
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace slideshow
