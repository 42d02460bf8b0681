#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "trans/EffectHarness.h"
#include "trans/Zoom.h"

namespace trans {
namespace {

using effect_harness::Copy;
using effect_harness::EffectRun;
using effect_harness::Options;
using effect_harness::RunEffect;
using effect_harness::Source;

int SourceX(gfx::Pixel p) { return static_cast<int>(p & 0xFFF); }
int SourceY(gfx::Pixel p) { return static_cast<int>((p >> 12) & 0xFFF); }

// The canvas as it stands after frame `frame` (0-based): the effect is stopped right
// there and the final copy left out.
EffectRun StopAfterFrame(int effect, int w, int h, int steps, int frame) {
  Options opt;
  opt.abort_at_frame = frame;
  opt.no_final_copy = true;
  return RunEffect(effect, w, h, steps, opt);
}

TEST(ZoomIn, RectangleAfterEachStepGrowsFromTheCentre) {
  const EffectRun run = RunEffect(103, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 200);
  // (400 - 2k, 300 - 1.5k, 400 + 2k, 300 + 1.5k), halves rounded to even.
  const struct {
    int k;
    gfx::Rect rect;
  } kSteps[] = {{1, {398, 298, 402, 302}}, {2, {396, 297, 404, 303}},   {3, {394, 296, 406, 304}},
                {5, {390, 292, 410, 308}}, {100, {200, 150, 600, 450}}, {199, {2, 2, 798, 598}},
                {200, {0, 0, 800, 600}}};
  for (const auto& s : kSteps) {
    const auto& frame = run.frames[s.k - 1];
    ASSERT_EQ(frame.size(), 1u) << "step " << s.k;
    EXPECT_EQ(frame[0], (Copy{s.rect, s.rect, Source::kScratch})) << "step " << s.k;
  }
  for (int k = 1; k <= 200; ++k) {
    const gfx::Rect r = run.frames[k - 1][0].dst;
    EXPECT_EQ(r.Left, 400 - 2 * k) << k;
    EXPECT_EQ(r.Right, 400 + 2 * k) << k;
    EXPECT_LE(std::abs(r.Top - (300 - 1.5 * k)), 0.5) << k;
    EXPECT_EQ(r.Top + r.Bottom, 600) << k;  // stays centred
  }
  // The last step draws the whole picture unscaled.
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
}

TEST(ZoomIn, OnlyTheZoomRectangleChangesAndItShowsTheWholePictureScaled) {
  const int w = 160, h = 120, steps = 20;
  const EffectRun run = StopAfterFrame(103, w, h, steps, 9);  // after step 10: half size
  const gfx::Rect r{40, 30, 120, 90};
  ASSERT_EQ(run.FrameCount(), 10);
  ASSERT_EQ(run.frames.back(), (std::vector<Copy>{{r, r, Source::kScratch}}));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const gfx::Pixel p = run.image.GetPixel(x, y);
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      if (!inside) {
        ASSERT_EQ(p, run.from.GetPixel(x, y)) << x << "," << y;
        continue;
      }
      ASSERT_EQ(gfx::AlphaOf(p), effect_harness::kNewTag) << x << "," << y;
      // Half size: every second pixel of the new picture.
      EXPECT_LE(std::abs(SourceX(p) - 2 * (x - r.Left)), 1) << x << "," << y;
      EXPECT_LE(std::abs(SourceY(p) - 2 * (y - r.Top)), 1) << x << "," << y;
    }
  }
}

TEST(ZoomIn, RectangleOfZeroSizeDrawsNothing) {
  // 10 x 8 in 40 steps: the first step's rectangle rounds to nothing.
  const EffectRun run = StopAfterFrame(103, 10, 8, 40, 0);
  ASSERT_EQ(run.FrameCount(), 1);
  EXPECT_TRUE(run.frames[0].empty());
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.from), 0);
}

TEST(QuattroZoomIn, QuartersStartAtTheirCentresAndShowTheirOwnQuarter) {
  gfx::Bitmap32 frame(119, 95);
  const std::vector<TZoom> zooms = MakeZoomEffect(12, 119, 95, 32, frame);
  ASSERT_EQ(zooms.size(), 4u);
  const struct {
    double x, y;
    gfx::Rect source;
  } kWant[] = {{29, 23, {0, 0, 59, 47}},
               {88, 23, {59, 0, 119, 47}},
               {29, 70, {0, 47, 59, 95}},
               {88, 70, {59, 47, 119, 95}}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zooms[i].X, kWant[i].x) << i;
    EXPECT_EQ(zooms[i].Y, kWant[i].y) << i;
    EXPECT_EQ(zooms[i].SizeX, 0) << i;
    EXPECT_EQ(zooms[i].SizeY, 0) << i;
    EXPECT_EQ(zooms[i].SourceRect, kWant[i].source) << i;
  }

  // On the canvas: four copies a frame, in zoom order, each around its start point.
  const EffectRun run = StopAfterFrame(114, 119, 95, 32, 15);
  ASSERT_EQ(run.FrameCount(), 16);
  for (const auto& f : run.frames) ASSERT_EQ(f.size(), 4u);
  const auto& first = run.frames[0];
  EXPECT_EQ(first[0].dst, (gfx::Rect{28, 22, 30, 24}));
  EXPECT_EQ(first[3].dst, (gfx::Rect{87, 69, 89, 71}));
  // Mid-effect, each rectangle shows only its own quarter of the new picture.
  const auto& mid = run.frames.back();
  for (int i = 0; i < 4; ++i) {
    const gfx::Rect d = mid[i].dst;
    ASSERT_FALSE(d.IsEmpty()) << i;
    for (int y = d.Top; y < d.Bottom; ++y) {
      for (int x = d.Left; x < d.Right; ++x) {
        const gfx::Pixel p = run.image.GetPixel(x, y);
        ASSERT_EQ(gfx::AlphaOf(p), effect_harness::kNewTag);
        EXPECT_GE(SourceX(p), kWant[i].source.Left) << i << " " << x << "," << y;
        EXPECT_LT(SourceX(p), kWant[i].source.Right) << i << " " << x << "," << y;
        EXPECT_GE(SourceY(p), kWant[i].source.Top) << i << " " << x << "," << y;
        EXPECT_LT(SourceY(p), kWant[i].source.Bottom) << i << " " << x << "," << y;
      }
    }
  }
}

TEST(QuattroZoomIn, RectanglesReachingPastTheFrameAreClippedBeforeTheCopy) {
  // 119 / 4 = 29.75 but the start is 29: the top-left quarter ends at -0.75 -> -1.
  const EffectRun run = RunEffect(114, 119, 95, 32);
  ASSERT_EQ(run.FrameCount(), 32);
  const gfx::Rect bounds{0, 0, 119, 95};
  for (const auto& f : run.frames)
    for (const Copy& c : f) EXPECT_EQ(gfx::Intersect(c.dst, bounds), c.dst);
  EXPECT_EQ(run.frames.back()[0].dst, (gfx::Rect{0, 0, 59, 47}));
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

// Where each zoom starts and how it moves, per effect: its first step's rectangle on a
// 100 x 80 frame in 10 steps, and the source half or quarter each rectangle shows.
struct ZoomCase {
  int effect;
  std::vector<gfx::Rect> first;    // rectangles of the first frame, in zoom order
  std::vector<gfx::Rect> sources;  // parts of the new picture they show
};

class ZoomEffects : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomEffects, FirstStepSourcesFrameCountAndFinalPicture) {
  const ZoomCase& c = GetParam();
  const int w = 100, h = 80, steps = 10;
  const EffectRun run = RunEffect(c.effect, w, h, steps);
  EXPECT_EQ(run.effect, c.effect);
  ASSERT_EQ(run.FrameCount(), steps);
  ASSERT_EQ(run.frames[0].size(), c.first.size());
  for (size_t i = 0; i < c.first.size(); ++i) {
    EXPECT_EQ(run.frames[0][i], (Copy{c.first[i], c.first[i], Source::kScratch})) << i;
  }
  gfx::Bitmap32 frame(w, h);
  const std::vector<TZoom> zooms = MakeZoomEffect(c.effect - 102, w, h, steps, frame);
  ASSERT_EQ(zooms.size(), c.sources.size());
  for (size_t i = 0; i < zooms.size(); ++i) EXPECT_EQ(zooms[i].SourceRect, c.sources[i]) << i;
  // The last step shows every part unscaled in its place, before the final copy.
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
  EXPECT_TRUE(run.final_copy.has_value());
  EXPECT_TRUE(run.after_effect.empty());
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

const gfx::Rect kAll{0, 0, 100, 80};
INSTANTIATE_TEST_SUITE_P(
    AllZooms, ZoomEffects,
    ::testing::Values(
        ZoomCase{103, {{45, 36, 55, 44}}, {kAll}}, ZoomCase{104, {{0, 0, 10, 8}}, {kAll}},
        ZoomCase{105, {{90, 0, 100, 8}}, {kAll}}, ZoomCase{106, {{0, 72, 10, 80}}, {kAll}},
        ZoomCase{107, {{90, 72, 100, 80}}, {kAll}}, ZoomCase{108, {{0, 0, 10, 80}}, {kAll}},
        ZoomCase{109, {{0, 0, 100, 8}}, {kAll}}, ZoomCase{110, {{90, 0, 100, 80}}, {kAll}},
        ZoomCase{111, {{0, 72, 100, 80}}, {kAll}},
        ZoomCase{112, {{0, 0, 5, 80}, {95, 0, 100, 80}}, {{0, 0, 50, 80}, {50, 0, 100, 80}}},
        ZoomCase{113, {{0, 0, 100, 4}, {0, 76, 100, 80}}, {{0, 0, 100, 40}, {0, 40, 100, 80}}},
        ZoomCase{114,
                 // 22.5 .. 27.5 rounds to 22 .. 28
                 {{22, 18, 28, 22}, {72, 18, 78, 22}, {22, 58, 28, 62}, {72, 58, 78, 62}},
                 {{0, 0, 50, 40}, {50, 0, 100, 40}, {0, 40, 50, 80}, {50, 40, 100, 80}}}),
    [](const auto& info) { return "Effect" + std::to_string(info.param.effect); });

TEST(ZoomEffects, OddSizesAndStopsStillEndOnTheNewPicture) {
  for (int effect = 103; effect <= 114; ++effect) {
    const EffectRun full = RunEffect(effect, 37, 23, 7);
    EXPECT_EQ(full.FrameCount(), 7) << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(full.image, full.to), 0) << effect;

    Options stop;
    stop.abort_at_frame = 2;
    const EffectRun cut = RunEffect(effect, 37, 23, 7, stop);
    EXPECT_EQ(cut.FrameCount(), 3) << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(cut.image, cut.to), 0) << effect;
  }
}

TEST(ZoomEffects, StretchUsesTheFramesOwnFilter) {
  // Red and blue columns in turn, shrunk: the linear filter mixes neighbours, the
  // nearest filter never does.
  const int w = 40, h = 20;
  gfx::Bitmap32 to(w, h);
  for (int x = 0; x < w; ++x)
    to.FillRect({x, 0, x + 1, h}, x % 2 ? gfx::MakePixel(0, 0, 255) : gfx::MakePixel(255, 0, 0));
  const gfx::Bitmap32 black(w, h);
  auto mixed_pixels = [&](gfx::StretchFilter filter) {
    to.SetFilter(filter);
    Options opt;
    opt.from = &black;
    opt.to = &to;
    opt.abort_at_frame = 4;  // 5 of 10 steps: half size
    opt.no_final_copy = true;
    const EffectRun run = RunEffect(103, w, h, 10, opt);
    int mixed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const gfx::Pixel p = run.image.GetPixel(x, y);
        mixed += gfx::RedOf(p) != 0 && gfx::BlueOf(p) != 0;
      }
    return mixed;
  };
  EXPECT_EQ(mixed_pixels(gfx::StretchFilter::kNearest), 0);
  EXPECT_GT(mixed_pixels(gfx::StretchFilter::kLinear), 0);
}

}  // namespace
}  // namespace trans
