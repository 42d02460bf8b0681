#include <gtest/gtest.h>

#include <algorithm>

#include "trans/EffectHarness.h"
#include "trans/SpiralPath.h"

namespace {

using effect_harness::Copy;
using effect_harness::RunEffect;
using effect_harness::Source;
using trans::SpiralPath;

// Positions where the box turns, following the path from its start.
std::vector<gfx::Point> Corners(SpiralPath path, int count) {
  std::vector<gfx::Point> out;
  int last_dx = 1, last_dy = 0;
  gfx::Point prev{path.X(), path.Y()};
  for (int guard = 0; guard < 100000 && static_cast<int>(out.size()) < count; ++guard) {
    path.Move();
    const int dx = (path.X() > prev.X) - (path.X() < prev.X);
    const int dy = (path.Y() > prev.Y) - (path.Y() < prev.Y);
    if (dx != last_dx || dy != last_dy) out.push_back(prev);
    last_dx = dx;
    last_dy = dy;
    prev = {path.X(), path.Y()};
  }
  return out;
}

TEST(SpiralPath, InsideOutLegsAt800x600With200Steps) {
  const SpiralPath path(true, 800, 600, 200);
  EXPECT_EQ(path.BoxWidth(), 100);
  EXPECT_EQ(path.BoxHeight(), 75);
  EXPECT_EQ(path.Speed(), 12);
  EXPECT_EQ(path.X(), 300);
  EXPECT_EQ(path.Y(), 225);
  // 9 moves reach x = 408, clamped to 400; then down, left, up, right, each leg longer.
  SpiralPath walk = path;
  for (int k = 0; k < 9; ++k) walk.Move();
  EXPECT_EQ(walk.X(), 400);
  EXPECT_EQ(walk.Y(), 225);
  EXPECT_EQ(Corners(path, 5),
            (std::vector<gfx::Point>{{400, 225}, {400, 300}, {300, 300}, {300, 150}, {500, 150}}));
}

TEST(SpiralPath, OutsideInLegsAt800x600With200Steps) {
  const SpiralPath path(false, 800, 600, 200);
  EXPECT_EQ(path.X(), 0);
  EXPECT_EQ(path.Y(), 0);
  EXPECT_EQ(Corners(path, 3), (std::vector<gfx::Point>{{701, 0}, {701, 526}, {-1, 526}}));
}

TEST(SpiralSweep, InsideOutPlays467FramesOfOneBoxEach) {
  const auto run = RunEffect(101, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 467);
  SpiralPath path(true, 800, 600, 200);
  for (int k = 0; k < run.FrameCount(); ++k) {
    const gfx::Rect box = path.Box();
    ASSERT_EQ(run.frames[k], (std::vector<Copy>{{box, box, Source::kNew}})) << "frame " << k;
    path.Move();
  }
  EXPECT_TRUE(path.Done());
  EXPECT_EQ(run.frames[0][0].dst, (gfx::Rect{300, 225, 400, 300}));
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

// The box's path covers the frame except near the position that ends the sweep, which is
// not drawn: the top-left corner (inside out) or the middle (outside in). The final copy
// completes it.
TEST(SpiralSweep, OnlyTheEndOfThePathIsLeftToTheFinalCopy) {
  struct Case {
    int effect, w, h, steps;
  };
  for (const Case& c : {Case{101, 800, 600, 200}, Case{102, 800, 600, 200}, Case{101, 119, 95, 32},
                        Case{102, 119, 95, 32}}) {
    const auto run = RunEffect(c.effect, c.w, c.h, c.steps);
    const SpiralPath path(c.effect == 101, c.w, c.h, c.steps);
    const int bw = path.BoxWidth(), bh = path.BoxHeight();
    // The inward spiral's limits start one pixel outside the frame.
    const gfx::Rect end_area = c.effect == 101 ? gfx::Rect{0, 0, bw, bh}
                                               : gfx::Rect{c.w / 2 - bw - 1, c.h / 2 - bh - 1,
                                                           c.w / 2 + bw + 1, c.h / 2 + bh + 1};
    long old_pixels = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        if (gfx::AlphaOf(run.image_before_final.GetPixel(x, y)) == effect_harness::kNewTag)
          continue;
        ++old_pixels;
        ASSERT_TRUE(x >= end_area.Left && x < end_area.Right && y >= end_area.Top &&
                    y < end_area.Bottom)
            << "effect " << c.effect << " at " << c.w << "x" << c.h << " misses " << x << "," << y;
      }
    EXPECT_GT(old_pixels, 0) << "the ending position is drawn";
    EXPECT_LT(old_pixels, bw * bh);
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
  }
}

// On a wide, low frame the box (whose speed comes from the height) cannot finish its
// spiral: the sweep stops at 4 * S + 1 frames and the final copy shows the rest.
TEST(SpiralSweep, FrameCapEndsALongSweep) {
  for (int effect : {101, 102}) {
    const auto run = RunEffect(effect, 400, 20, 8);
    EXPECT_EQ(run.FrameCount(), 33) << "effect " << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
  }
}

// A stop request ends every wipe of these families within a frame, and the final copy
// still shows the whole new picture; without the final copy the canvas keeps its part.
TEST(WipeFamilies, StopEndsTheEffectAndTheFinalCopyCompletesIt) {
  for (int effect = 65; effect <= 102; ++effect) {
    effect_harness::Options opt;
    opt.abort_at_frame = 3;
    const auto run = RunEffect(effect, 119, 95, 32, opt);
    EXPECT_LE(run.FrameCount(), 4) << "effect " << effect;
    EXPECT_TRUE(run.final_copy.has_value()) << "effect " << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << "effect " << effect;

    opt.no_final_copy = true;
    const auto partial = RunEffect(effect, 119, 95, 32, opt);
    EXPECT_FALSE(partial.final_copy.has_value());
    EXPECT_NE(effect_harness::DifferingPixels(partial.image, partial.to), 0) << "effect " << effect;
  }
}

// Frames of a pixel or two and single-step effects: every wipe ends, touches nothing
// outside the frame, and leaves the new picture.
TEST(WipeFamilies, TinyFramesAndSingleStepsEndWithTheNewPicture) {
  struct Case {
    int w, h, steps;
  };
  for (const Case& c :
       {Case{1, 1, 1}, Case{1, 1, 4}, Case{3, 2, 1}, Case{2, 3, 32}, Case{9, 1, 8}}) {
    for (int effect = 65; effect <= 102; ++effect) {
      const auto run = RunEffect(effect, c.w, c.h, c.steps);
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0)
          << "effect " << effect << " at " << c.w << "x" << c.h << " steps " << c.steps;
      for (const auto& frame : run.frames)
        for (const Copy& copy : frame) {
          EXPECT_TRUE(copy.src.Left >= 0 && copy.src.Top >= 0 && copy.src.Right <= c.w &&
                      copy.src.Bottom <= c.h)
              << "effect " << effect << " reads outside the frame";
        }
    }
  }
}

}  // namespace
