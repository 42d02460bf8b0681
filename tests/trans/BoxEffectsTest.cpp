#include <gtest/gtest.h>

#include "trans/EffectHarness.h"
#include "trans/Rounding.h"

namespace {

using effect_harness::Copy;
using effect_harness::RunEffect;
using effect_harness::Source;

TEST(BoxOut, GrowsFourPixelsPerSideAt800x600With200Steps) {
  const auto run = RunEffect(69, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 100);
  for (int k = 0; k < 100; ++k) {
    const int f = 4 * (k + 1);
    const int g = 3 * (k + 1);
    const gfx::Rect box{400 - f, 300 - g, 400 + f, 300 + g};
    ASSERT_EQ(run.frames[k], (std::vector<Copy>{{box, box, Source::kNew}})) << "frame " << k;
  }
  EXPECT_EQ(run.frames.front()[0].dst, (gfx::Rect{396, 297, 404, 303}));
  EXPECT_EQ(run.frames.back()[0].dst, (gfx::Rect{0, 0, 800, 600}));
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
}

TEST(BoxOut, MoreStepsThanPixelsGrowsOnePixelPerSide) {
  const auto run = RunEffect(69, 100, 100, 400);
  ASSERT_EQ(run.FrameCount(), 50);
  for (int k = 0; k < 50; ++k) {
    const int f = k + 1;
    const gfx::Rect box{50 - f, 50 - f, 50 + f, 50 + f};
    ASSERT_EQ(run.frames[k], (std::vector<Copy>{{box, box, Source::kNew}})) << "frame " << k;
  }
}

// An odd width makes the last box pass the frame's edges: the copy stays on the frame.
TEST(BoxOut, BoxesPassingTheEdgesAreClippedToTheFrame) {
  const auto run = RunEffect(69, 119, 95, 32);
  ASSERT_FALSE(run.frames.empty());
  for (const auto& frame : run.frames)
    for (const Copy& c : frame) {
      EXPECT_GE(c.dst.Left, 0);
      EXPECT_GE(c.dst.Top, 0);
      EXPECT_LE(c.dst.Right, 119);
      EXPECT_LE(c.dst.Bottom, 95);
    }
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

TEST(BoxIn, HundredWholeFrameCopiesAt800x600With200Steps) {
  const auto run = RunEffect(70, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 100);
  const gfx::Rect whole{0, 0, 800, 600};
  for (const auto& frame : run.frames)
    ASSERT_EQ(frame, (std::vector<Copy>{{whole, whole, Source::kScratch}}));
  // The last frame keeps the old picture only inside (396, 297, 404, 303).
  const auto& img = run.image_before_final;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 396 && x < 404 && y >= 297 && y < 303;
      ASSERT_EQ(img.GetPixel(x, y), (inside ? run.from : run.to).GetPixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

// Every frame must look as if composed afresh: old inside the frame's box, new around it.
// A stop requested while frame k is drawn leaves frame k's picture on the canvas.
TEST(BoxIn, EveryFrameShowsOldOnlyInsideItsBox) {
  const int w = 119, h = 95, steps = 32;  // d = 3, boxes of half-width 59, 56, ..., 2
  const int frames = RunEffect(70, w, h, steps).FrameCount();
  ASSERT_EQ(frames, 20);
  for (int k = 0; k < frames; ++k) {
    effect_harness::Options opt;
    opt.abort_at_frame = k;
    const auto run = RunEffect(70, w, h, steps, opt);
    const int f = 59 - 3 * k;
    const int g = trans::Round(f * (static_cast<double>(h) / w));
    const gfx::Rect box{w / 2 - f, h / 2 - g, w / 2 + f, h / 2 + g};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
        ASSERT_EQ(run.image_before_final.GetPixel(x, y),
                  (inside ? run.from : run.to).GetPixel(x, y))
            << "frame " << k << " at " << x << "," << y;
      }
  }
}

}  // namespace
