#include <gtest/gtest.h>

#include <functional>

#include "trans/EffectHarness.h"

namespace {

using effect_harness::Copy;
using effect_harness::RunEffect;
using effect_harness::Source;

// At 800 x 600 with 200 steps the band moves exactly 4 pixels (or 3 lines) per step, so
// every rectangle of frame k can be written down directly.
struct LineDropCase {
  int effect;
  std::function<gfx::Rect(int)> band;       // band of frame k
  std::function<gfx::Rect(int)> smear_dst;  // area ahead of the band
  std::function<gfx::Rect(int)> smear_src;  // the one line it is stretched from
};

class LineDropFrames : public ::testing::TestWithParam<LineDropCase> {};

TEST_P(LineDropFrames, BandThenSmearEveryFrameAndTheLastStepIsLeftToTheFinalCopy) {
  const LineDropCase& c = GetParam();
  const auto run = RunEffect(c.effect, 800, 600, 200);
  // 200 steps: 199 frames are drawn, the 200th step is the final copy.
  ASSERT_EQ(run.FrameCount(), 200);
  EXPECT_TRUE(run.frames[199].empty());
  for (int k = 0; k < 199; ++k) {
    ASSERT_EQ(run.frames[k].size(), 2u) << "frame " << k;
    EXPECT_EQ(run.frames[k][0], (Copy{c.band(k), c.band(k), Source::kNew})) << "frame " << k;
    EXPECT_EQ(run.frames[k][1], (Copy{c.smear_dst(k), c.smear_src(k), Source::kNew}))
        << "frame " << k;
  }
  ASSERT_TRUE(run.final_copy.has_value());
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Directions, LineDropFrames,
    ::testing::Values(
        LineDropCase{65, [](int k) { return gfx::Rect{4 * k, 0, 4 * k + 4, 600}; },
                     [](int k) { return gfx::Rect{4 * k + 4, 0, 800, 600}; },
                     [](int k) { return gfx::Rect{4 * k + 4, 0, 4 * k + 5, 600}; }},
        LineDropCase{66, [](int k) { return gfx::Rect{796 - 4 * k, 0, 800 - 4 * k, 600}; },
                     [](int k) { return gfx::Rect{0, 0, 796 - 4 * k, 600}; },
                     [](int k) { return gfx::Rect{796 - 4 * k, 0, 797 - 4 * k, 600}; }},
        LineDropCase{67, [](int k) { return gfx::Rect{0, 3 * k, 800, 3 * k + 3}; },
                     [](int k) { return gfx::Rect{0, 3 * k + 3, 800, 600}; },
                     [](int k) { return gfx::Rect{0, 3 * k + 3, 800, 3 * k + 4}; }},
        LineDropCase{68, [](int k) { return gfx::Rect{0, 597 - 3 * k, 800, 600 - 3 * k}; },
                     [](int k) { return gfx::Rect{0, 0, 800, 597 - 3 * k}; },
                     [](int k) { return gfx::Rect{0, 597 - 3 * k, 800, 598 - 3 * k}; }}));
// clang-format on

// What the viewer sees just before the final copy: the new picture where the band has
// been, and the line at the band's edge stretched over the rest.
TEST(LineDrop, PictureBeforeTheFinalCopyIsTheNewOneWithItsEdgeLineSmeared) {
  const auto run = RunEffect(65, 800, 600, 200);
  const int edge = 796;  // the band's position after its 199th step
  for (int y = 0; y < 600; y += 7) {
    for (int x = 0; x < 800; ++x) {
      const int from_x = x < edge ? x : edge;
      ASSERT_EQ(run.image_before_final.GetPixel(x, y), run.to.GetPixel(from_x, y)) << x << "," << y;
    }
  }
}

// Uneven steps (the configuration preview) and steps finer than a pixel: the smeared line
// always comes from inside the new picture, so no old or foreign pixel is left.
TEST(LineDrop, UnevenAndSubPixelStepsLeaveOnlyNewPixels) {
  struct Size {
    int w, h, steps;
  };
  for (const Size& size : {Size{119, 95, 32}, Size{10, 6, 32}, Size{7, 5, 3}}) {
    for (int effect = 65; effect <= 68; ++effect) {
      const auto run = RunEffect(effect, size.w, size.h, size.steps);
      const auto& img = run.image_before_final;
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
          ASSERT_EQ(gfx::AlphaOf(img.GetPixel(x, y)), effect_harness::kNewTag)
              << "effect " << effect << " at " << x << "," << y << " size " << size.w;
      for (const auto& frame : run.frames)
        for (const Copy& copy : frame) {
          EXPECT_GE(copy.src.Left, 0);
          EXPECT_GE(copy.src.Top, 0);
          EXPECT_LE(copy.src.Right, size.w);
          EXPECT_LE(copy.src.Bottom, size.h);
        }
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
    }
  }
}

}  // namespace
