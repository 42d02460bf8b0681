#include <gtest/gtest.h>

#include <cstdlib>

#include "trans/EffectHarness.h"
#include "trans/EllipseGeometry.h"

namespace {

using effect_harness::Copy;
using effect_harness::kNewTag;
using effect_harness::kOldTag;
using effect_harness::RunEffect;
using effect_harness::Source;
using trans::EllipseFrameAt;
using trans::RoundRectShape;

struct ShapeCase {
  const char* what;
  int index, i, w, h, steps;
  bool has_region;
  RoundRectShape shape;
  bool second_phase;
};

class EllipseShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EllipseShapes, RoundedRectangleOfTheFrame) {
  const ShapeCase& c = GetParam();
  const trans::EllipseFrame f = EllipseFrameAt(c.index, c.i, c.w, c.h, c.steps);
  ASSERT_EQ(f.HasRegion, c.has_region) << c.what;
  if (!c.has_region) return;
  EXPECT_EQ(f.Shape, c.shape) << c.what;
  EXPECT_EQ(f.SecondPhase, c.second_phase) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseShapes,
    ::testing::Values(
        ShapeCase{"out, frame 0 paints nothing", 1, 0, 800, 600, 200, false, {}, false},
        ShapeCase{"out, frame 1", 1, 1, 800, 600, 200, true, {396, 297, 404, 303, 800, 600}, false},
        ShapeCase{"in, frame 0: the largest ellipse", 2, 0, 800, 600, 200, true,
                  {400 - 133 * 4, 300 - 133 * 3, 400 + 133 * 4, 300 + 133 * 3, 800, 600}, false},
        ShapeCase{"from left, first phase to i*4 = 800", 3, 200, 800, 600, 200, true,
                  {-800, 0, 800, 601, 800, 600}, false},
        // w2 = 800 - ceil(21 * 4 * 2), h2 = 600 - ceil(21 * 3 * 2)
        // The second phase reaches one column past the frame, so its last column is
        // painted too.
        ShapeCase{"from left, second phase", 3, 201, 800, 600, 200, true,
                  {-800, 0, 801, 601, 632, 474}, true},
        ShapeCase{"from left, corner gone", 3, 300, 800, 600, 200, true,
                  {-800, 0, 801, 601, 0, 0}, true},
        ShapeCase{"from right, first phase", 4, 10, 800, 600, 200, true,
                  {760, 0, 840, 601, 800, 600}, false},
        // H' = 96, ch' = 3: the first phase lasts while i * 3 <= 96.
        ShapeCase{"from up, last of the first phase", 5, 32, 119, 95, 32, true,
                  {0, -96, 120, 96, 119, 96}, false},
        ShapeCase{"from up, second phase", 5, 33, 119, 95, 32, true,
                  {0, -96, 120, 96, 87, 70}, true},
        // cw = 4, ch = 3: i = 30 passes the width (120 > 119) while 30 * 3 = 90 is still
        // inside the height; the width decides.
        ShapeCase{"from bottom, first phase", 6, 29, 119, 95, 32, true,
                  {0, 95 - 87, 120, 95 + 87, 119, 95}, false},
        ShapeCase{"from bottom, width decides the switch", 6, 30, 119, 95, 32, true,
                  {0, 0, 120, 190, 110, 87}, true}));
// clang-format on

// 71 and 72 end after the frame whose counter passes S / 1.5, 73 to 76 after 1.5 * S.
TEST(EllipseFrames, CountsAt800x600With200Steps) {
  struct Case {
    int effect;
    int frames;
  };
  for (const Case& c :
       {Case{71, 135}, Case{72, 135}, Case{73, 302}, Case{74, 302}, Case{75, 302}, Case{76, 302}}) {
    const auto run = RunEffect(c.effect, 800, 600, 200);
    ASSERT_EQ(run.FrameCount(), c.frames) << "effect " << c.effect;
    const gfx::Rect whole{0, 0, 800, 600};
    for (const auto& frame : run.frames)
      ASSERT_EQ(frame, (std::vector<Copy>{{whole, whole, Source::kScratch}}));
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << "effect " << c.effect;
  }
}

TEST(EllipseFrames, EllipseOutFrameZeroShowsTheOldPicture) {
  effect_harness::Options opt;
  opt.abort_at_frame = 0;  // the effect stops after drawing frame 0
  const auto run = RunEffect(71, 800, 600, 200, opt);
  ASSERT_EQ(run.FrameCount(), 1);
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.from), 0);
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

// Painted areas accumulate in Scratch: once a pixel shows the new picture, later frames
// keep it.
TEST(EllipseFrames, FromLeftGrowsAHalfEllipseThenFillsTheCorners) {
  auto after_frame = [](int k) {
    effect_harness::Options opt;
    opt.abort_at_frame = k;
    return RunEffect(73, 800, 600, 200, opt).image_before_final;
  };
  auto tag = [](const gfx::Bitmap32& b, int x, int y) { return gfx::AlphaOf(b.GetPixel(x, y)); };

  const gfx::Bitmap32 first = after_frame(1);  // RR(-4, 0, 4, 601): a sliver at the left
  EXPECT_EQ(tag(first, 0, 300), kNewTag);
  EXPECT_EQ(tag(first, 5, 300), kOldTag);
  EXPECT_EQ(tag(first, 0, 2), kOldTag);

  const gfx::Bitmap32 half = after_frame(200);  // the half-ellipse reaches the right edge
  EXPECT_EQ(tag(half, 798, 300), kNewTag);
  EXPECT_EQ(tag(half, 400, 20), kNewTag);  // straight top edge of the rounded shape
  EXPECT_EQ(tag(half, 700, 20), kOldTag);  // its right corner is still round
  EXPECT_EQ(tag(half, 798, 10), kOldTag);
  EXPECT_EQ(tag(half, 0, 300), kNewTag);

  const gfx::Bitmap32 later = after_frame(250);  // corners partly filled
  EXPECT_EQ(tag(later, 700, 20), kNewTag);
  EXPECT_EQ(tag(later, 798, 2), kOldTag);
}

// Before the final copy the growing shapes have covered the frame, the right column of
// "Ellipse From Left" included. "Ellipse In" may leave a few pixels at the centre as its
// ellipse passes size 0.
TEST(EllipseFrames, ShapesCoverTheFrameBeforeTheFinalCopy) {
  struct Size {
    int w, h, steps;
  };
  for (const Size& s : {Size{800, 600, 200}, Size{119, 95, 32}, Size{64, 48, 8}}) {
    for (int effect = 71; effect <= 76; ++effect) {
      const auto run = RunEffect(effect, s.w, s.h, s.steps);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          if (gfx::AlphaOf(run.image_before_final.GetPixel(x, y)) == kNewTag) continue;
          if (effect == 72 && std::abs(x - s.w / 2) <= s.w / 50 + 1 &&
              std::abs(y - s.h / 2) <= s.h / 50 + 1)
            continue;
          FAIL() << "effect " << effect << " size " << s.w << "x" << s.h << " leaves " << x << ","
                 << y;
        }
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
    }
  }
}

TEST(EllipseFrames, EllipseInPaintsTheCornersFirstAndTheCentreLast) {
  // Frame 0's ellipse still holds the whole frame; by frame 10 (size 123) the corners
  // are outside it.
  effect_harness::Options opt;
  opt.abort_at_frame = 0;
  const auto first = RunEffect(72, 800, 600, 200, opt);
  EXPECT_EQ(effect_harness::DifferingPixels(first.image_before_final, first.from), 0);
  opt.abort_at_frame = 10;
  const auto run = RunEffect(72, 800, 600, 200, opt);
  const auto& img = run.image_before_final;
  EXPECT_EQ(gfx::AlphaOf(img.GetPixel(0, 0)), kNewTag);
  EXPECT_EQ(gfx::AlphaOf(img.GetPixel(799, 599)), kNewTag);
  EXPECT_EQ(gfx::AlphaOf(img.GetPixel(400, 300)), kOldTag);
  EXPECT_EQ(gfx::AlphaOf(img.GetPixel(0, 300)), kOldTag);
}

}  // namespace
