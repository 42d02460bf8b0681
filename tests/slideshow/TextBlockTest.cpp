/*
 * Checks caption text drawn into a 320 by 200 frame cleared to one background colour.
 * TextBlockRect measures and places the text from the frame size, a font, x and y offsets and an
 * anchor. DrawTextBlock paints that text, with optional box, shadow and multi-line layout. Most
 * tests measure the rectangle first and then count pixels of a given colour inside and outside it,
 * so they hold for whatever glyphs the system renders. Colours are passed as 0x00BBGGRR values and
 * compared after gfx::ColorToPixel.
 */
#include <gtest/gtest.h>

#include "gfx/Color.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/TextBlock.h"
#include "support/Application.h"

namespace slideshow {
namespace {

using gfx::MakePixel;
using gfx::Pixel;
using gfx::Rect;

// Any pixel still equal to this opaque background was not touched by drawing.
constexpr Pixel kBackground = 0xFF204060;
constexpr int32_t kRedText = 0x000000FF;  // 0x00BBGGRR
constexpr int32_t kBlueBox = 0x00FF0000;

class TextBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    frame_.SetSize(320, 200);
    frame_.Clear(kBackground);
  }
  TextBlockFont Font(int32_t style = 0, const char* name = "DejaVu Sans") {
    return TextBlockFont{QString::fromLatin1(name), 14, style};
  }
  // r is clipped to the frame first, so a rectangle that reaches past an edge counts only the
  // pixels inside the frame and never reads outside it.
  int Count(const Rect& r, Pixel p) const {
    int n = 0;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, frame_.Height()); ++y) {
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, frame_.Width()); ++x) {
        n += frame_.GetPixel(x, y) == p;
      }
    }
    return n;
  }
  gfx::Bitmap32 frame_;
};

TEST_F(TextBlockTest, BoxReachesExactlyFivePixelsBeyondTheText) {
  const Rect text = TextBlockRect(320, 200, "Harbour", Font(), 0, 0, 8);
  ASSERT_FALSE(text.IsEmpty());
  DrawTextBlock(frame_, "Harbour", kRedText, kBlueBox, Font(), 0, 0, 8, false, false, false);
  const Pixel box = gfx::ColorToPixel(kBlueBox);
  // The box reaches 5 pixels out on each side. Its outermost rows and columns must be the box
  // colour, and the ones just past them must still be background.
  const Rect grown{text.Left - 5, text.Top - 5, text.Right + 5, text.Bottom + 5};
  for (int x = grown.Left; x < grown.Right; ++x) {
    EXPECT_EQ(frame_.GetPixel(x, grown.Top), box) << x;
    EXPECT_EQ(frame_.GetPixel(x, grown.Bottom - 1), box) << x;
    EXPECT_EQ(frame_.GetPixel(x, grown.Top - 1), kBackground) << x;
    EXPECT_EQ(frame_.GetPixel(x, grown.Bottom), kBackground) << x;
  }
  for (int y = grown.Top; y < grown.Bottom; ++y) {
    EXPECT_EQ(frame_.GetPixel(grown.Left, y), box) << y;
    EXPECT_EQ(frame_.GetPixel(grown.Right - 1, y), box) << y;
    EXPECT_EQ(frame_.GetPixel(grown.Left - 1, y), kBackground) << y;
    EXPECT_EQ(frame_.GetPixel(grown.Right, y), kBackground) << y;
  }
  // The text itself is there, in its colour (not anti-aliased in the one-piece mode).
  EXPECT_GT(Count(text, gfx::ColorToPixel(kRedText)), 20);
}

TEST_F(TextBlockTest, TransparentCaptionFillsNoBox) {
  const Rect text = TextBlockRect(320, 200, "Harbour", Font(), 10, 10, 0);
  DrawTextBlock(frame_, "Harbour", kRedText, kBlueBox, Font(), 10, 10, 0, true, false, false);
  // With the transparent flag set, no pixel of the box colour appears anywhere in the frame.
  EXPECT_EQ(Count(frame_.BoundsRect(), gfx::ColorToPixel(kBlueBox)), 0);
  EXPECT_GT(Count(text, gfx::ColorToPixel(kRedText)), 20);
  // Nothing is drawn outside the text rectangle.
  const int all = frame_.Width() * frame_.Height();
  // These are the pixels that changed inside the text rectangle. Their count equals every changed
  // pixel in the frame only if nothing outside the rectangle changed.
  const int changed_inside = text.Width() * text.Height() - Count(text, kBackground);
  EXPECT_EQ(all - Count(frame_.BoundsRect(), kBackground), changed_inside);
}

TEST_F(TextBlockTest, ShadowIsBlackAndOffsetInBothModes) {
  for (bool multi_line : {false, true}) {
    frame_.Clear(kBackground);
    const Rect text = TextBlockRect(320, 200, "Shadow", Font(), 20, 20, 0);
    DrawTextBlock(frame_, "Shadow", kRedText, kBlueBox, Font(), 20, 20, 0, true, multi_line, false);
    // Without the shadow flag no opaque black appears, so every black pixel in the second draw
    // comes from the shadow.
    EXPECT_EQ(Count(frame_.BoundsRect(), gfx::kOpaqueBlack), 0);
    frame_.Clear(kBackground);
    DrawTextBlock(frame_, "Shadow", kRedText, kBlueBox, Font(), 20, 20, 0, true, multi_line, true);
    EXPECT_GT(Count(frame_.BoundsRect(), gfx::kOpaqueBlack), 10) << multi_line;
    // The shadow only reaches one pixel beyond the text rectangle, right and down.
    const Rect reach{text.Left, text.Top, text.Right + 1, text.Bottom + 1};
    EXPECT_EQ(Count(frame_.BoundsRect(), gfx::kOpaqueBlack), Count(reach, gfx::kOpaqueBlack));
  }
}

TEST_F(TextBlockTest, MeasuresLinesAndStyles) {
  const Rect one = TextBlockRect(320, 200, "Line", Font(), 0, 0, 0);
  const Rect two = TextBlockRect(320, 200, "Line\r\nLonger line", Font(), 0, 0, 0);
  const Rect wide = TextBlockRect(320, 200, "Longer line", Font(), 0, 0, 0);
  // Both \r\n and \n break lines, and each line adds one line height. The block is as wide as its
  // longest line.
  EXPECT_EQ(two.Height(), 2 * one.Height());
  EXPECT_EQ(two.Width(), wide.Width());
  EXPECT_EQ(TextBlockRect(320, 200, "a\nb", Font(), 0, 0, 0).Height(), 2 * one.Height());
  // Bit 0 is underline (same width), bit 1 bold (wider).
  EXPECT_EQ(TextBlockRect(320, 200, "Line", Font(kTextUnderline), 0, 0, 0).Width(), one.Width());
  EXPECT_GT(TextBlockRect(320, 200, "Line", Font(kTextBold), 0, 0, 0).Width(), one.Width());
  // An ampersand is shown, not taken as a mnemonic marker.
  EXPECT_GT(TextBlockRect(320, 200, "A&B", Font(), 0, 0, 0).Width(),
            TextBlockRect(320, 200, "AB", Font(), 0, 0, 0).Width());
  // Placed by the anchor rules: bottom-right, 10 and 20 pixels in.
  const Rect placed = TextBlockRect(320, 200, "Line", Font(), 10, 20, kAnchorBottomRight);
  // With the bottom-right anchor, 320 - 10 gives the right edge 310 and 200 - 20 gives the bottom
  // edge 180.
  EXPECT_EQ(placed.Right, 310);
  EXPECT_EQ(placed.Bottom, 180);
}

TEST_F(TextBlockTest, MultiLineDrawsEveryLineLower) {
  const Rect text = TextBlockRect(320, 200, "Top\nBottom", Font(), 5, 5, 0);
  DrawTextBlock(frame_, "Top\nBottom", 0x00FFFFFF, 0, Font(), 5, 5, 0, true, true, false);
  // The two-line block is split at half its height, and each half must hold white pixels, so the
  // second line is drawn below the first rather than over it.
  const int half = text.Top + text.Height() / 2;
  const Pixel white = gfx::ColorToPixel(0x00FFFFFF);
  EXPECT_GT(Count(Rect{text.Left, text.Top, text.Right, half}, white), 5);
  EXPECT_GT(Count(Rect{text.Left, half, text.Right, text.Bottom}, white), 5);
}

TEST_F(TextBlockTest, EmptyFontNameMeansVerdana) {
  gfx::Bitmap32 by_default(320, 200), verdana(320, 200), serif(320, 200);
  for (auto* bm : {&by_default, &verdana, &serif}) bm->Clear(kBackground);
  DrawTextBlock(by_default, "Which face?", kRedText, 0, Font(0, ""), 0, 0, 8, true, true, false);
  DrawTextBlock(verdana, "Which face?", kRedText, 0, Font(0, "Verdana"), 0, 0, 8, true, true,
                false);
  DrawTextBlock(serif, "Which face?", kRedText, 0, Font(0, "DejaVu Serif"), 0, 0, 8, true, true,
                false);
  auto same = [](const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
    // Compares every pixel of two frames of the same size.
    return std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
  };
  // An empty name draws exactly like Verdana, while a serif face differs, which shows the
  // comparison can tell faces apart.
  EXPECT_TRUE(same(by_default, verdana));
  EXPECT_FALSE(same(by_default, serif));
}

TEST_F(TextBlockTest, HugeSizesAndOffsetsFromThePackageDrawWithoutOverflow) {
  // A caption size near the int limit is held to a size the text engine can handle: the
  // text is measured, not lost to overflow, and drawing it far off the frame changes nothing.
  const TextBlockFont huge{QStringLiteral("DejaVu Sans"), INT32_MAX, 0};
  const Rect r = TextBlockRect(320, 200, "Harbour", huge, 0, 0, 0);
  // The height stays above the 200-pixel frame yet below 65536, so the size was held back rather
  // than overflowing or collapsing to nothing.
  EXPECT_GT(r.Height(), 200);
  EXPECT_LT(r.Height(), 1 << 16);
  EXPECT_GT(r.Width(), 0);
  // Offsets at the int extremes put the text far outside the frame, and all 64000 pixels must stay
  // background.
  DrawTextBlock(frame_, "Harbour", kRedText, kBlueBox, Font(), INT32_MAX, INT32_MIN, 0, false, true,
                true);
  EXPECT_EQ(Count(Rect{0, 0, 320, 200}, kBackground), 320 * 200);
}

}  // namespace
}  // namespace slideshow
