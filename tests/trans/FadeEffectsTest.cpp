#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "trans/EffectHarness.h"
#include "trans/FoldFade.h"

namespace trans {
namespace {

using effect_harness::Copy;
using effect_harness::EffectRun;
using effect_harness::Options;
using effect_harness::RunEffect;
using effect_harness::Source;

// Alpha bytes 0 on purpose: pictures often come without alpha, and the fades must still
// be driven by their opacity alone.
const gfx::Pixel kOld = gfx::MakePixel(200, 40, 10, 0);
const gfx::Pixel kNew = gfx::MakePixel(20, 180, 250, 0);

gfx::Bitmap32 Solid(int w, int h, gfx::Pixel p) {
  gfx::Bitmap32 b(w, h);
  b.Clear(p);
  return b;
}

// n over o at opacity a, one channel; what any correct blend gives to within 1.
double Mix(int o, int n, int a) { return (n * a + o * (255.0 - a)) / 255.0; }

::testing::AssertionResult Near(gfx::Pixel got, double r, double g, double b) {
  const double d = std::max({std::abs(gfx::RedOf(got) - r), std::abs(gfx::GreenOf(got) - g),
                             std::abs(gfx::BlueOf(got) - b)});
  if (d <= 1.0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << int(gfx::RedOf(got)) << "," << int(gfx::GreenOf(got)) << ","
         << int(gfx::BlueOf(got)) << " want " << r << "," << g << "," << b;
}

::testing::AssertionResult Blended(gfx::Pixel got, gfx::Pixel under, gfx::Pixel over, int a) {
  return Near(got, Mix(gfx::RedOf(under), gfx::RedOf(over), a),
              Mix(gfx::GreenOf(under), gfx::GreenOf(over), a),
              Mix(gfx::BlueOf(under), gfx::BlueOf(over), a));
}

bool SameColour(gfx::Pixel a, gfx::Pixel b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }

struct Pictures {
  gfx::Bitmap32 from, to;
};

// Plays effect on solid pictures and stops after frame `frame` (0-based) without the
// final copy, so the canvas shows that frame; frame -1 plays it through.
EffectRun Play(int effect, const Pictures& p, int steps, int frame = -1) {
  Options opt;
  opt.from = &p.from;
  opt.to = &p.to;
  opt.abort_at_frame = frame;
  opt.no_final_copy = frame >= 0;
  return RunEffect(effect, p.from.Width(), p.from.Height(), steps, opt);
}

TEST(Crossfade, EachFrameBlendsTheNewPictureOverAFreshOldOne) {
  const Pictures p{Solid(4, 3, kOld), Solid(4, 3, kNew)};
  const EffectRun full = Play(115, p, 200);
  ASSERT_EQ(full.FrameCount(), 84);
  for (const auto& f : full.frames)
    ASSERT_EQ(f, (std::vector<Copy>{{{0, 0, 4, 3}, {0, 0, 4, 3}, Source::kScratch}}));
  ASSERT_TRUE(full.final_copy.has_value());
  EXPECT_EQ(effect_harness::DifferingPixels(full.image, full.to), 0);

  // Opacities 3, 6, ..., 252: had a frame been blended over the previous one, the
  // colour would run ahead of these.
  for (int k = 0; k < 84; ++k) {
    const EffectRun run = Play(115, p, 200, k);
    ASSERT_EQ(run.FrameCount(), k + 1);
    EXPECT_TRUE(Blended(run.image.GetPixel(1, 1), kOld, kNew, 3 * (k + 1))) << "frame " << k;
  }
}

TEST(FadeToBlack, OldPictureFadesOutThenNewOneFadesIn) {
  const Pictures p{Solid(4, 3, kOld), Solid(4, 3, kNew)};
  const gfx::Pixel black = gfx::MakePixel(0, 0, 0);
  ASSERT_EQ(Play(116, p, 200).FrameCount(), 84);
  for (int k = 0; k < 84; ++k) {
    const int v = 3 * (k + 1);
    const EffectRun run = Play(116, p, 200, k);
    const gfx::Pixel got = run.image.GetPixel(2, 1);
    if (v < 127) {  // 249, 243, ..., 3
      EXPECT_TRUE(Blended(got, black, kOld, 255 - 2 * v)) << "frame " << k;
    } else {  // 4, 10, ..., 250
      EXPECT_TRUE(Blended(got, black, kNew, 2 * v - 254)) << "frame " << k;
    }
    EXPECT_EQ(gfx::AlphaOf(got), 255) << "black must show as black, frame " << k;
  }
}

TEST(Fades, FrameCountFollowsTheStepCount) {
  const Pictures p{Solid(3, 2, kOld), Solid(3, 2, kNew)};
  const struct {
    int steps, frames;
  } kCases[] = {{200, 84},  {32, 11}, {1000, 254}, {765, 254}, {766, 254},
                {382, 127}, {4, 1},   {3, 0},      {1, 0}};
  for (int effect : {115, 116}) {
    for (const auto& c : kCases) {
      const EffectRun run = Play(effect, p, c.steps);
      EXPECT_EQ(run.FrameCount(), c.frames) << effect << " steps " << c.steps;
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << effect;
    }
  }
}

TEST(Fades, StopBeforeTheNextFrameAndStillEndOnTheNewPicture) {
  const Pictures p{Solid(5, 4, kOld), Solid(5, 4, kNew)};
  for (int effect : {115, 116}) {
    Options opt;
    opt.from = &p.from;
    opt.to = &p.to;
    opt.abort_at_frame = 5;
    const EffectRun run = RunEffect(effect, 5, 4, 200, opt);
    EXPECT_EQ(run.FrameCount(), 6) << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << effect;
  }
}

TEST(FadeRamp, OpaqueAtTheHardEdgeClearAtTheFarSide) {
  const std::vector<uint8_t> r80 = FadeRamp(80);
  ASSERT_EQ(r80.size(), 80u);
  EXPECT_EQ(r80[0], 255);
  EXPECT_EQ(r80[1], 252);   // Ceil(78 * 255 / 79) = Ceil(251.77)
  EXPECT_EQ(r80[40], 126);  // Ceil(39 * 255 / 79) = Ceil(125.89)
  EXPECT_EQ(r80[79], 0);
  EXPECT_TRUE(std::is_sorted(r80.rbegin(), r80.rend()));
  EXPECT_EQ(FadeRamp(2), (std::vector<uint8_t>{255, 0}));
  // One pixel has nothing to ramp over: it stays opaque instead of dividing by zero.
  EXPECT_EQ(FadeRamp(1), (std::vector<uint8_t>{255}));
  EXPECT_TRUE(FadeRamp(0).empty());
}

// The hard band and the soft band of each soft wipe on an 800 x 600 frame in 200 steps:
// the first frame's two copies and the number of frames.
struct SoftWipeCase {
  int effect;
  gfx::Rect fold, band;
  int frames;
};

class SoftWipes : public ::testing::TestWithParam<SoftWipeCase> {};

TEST_P(SoftWipes, FirstFrameBandsAndFrameCount) {
  const SoftWipeCase& c = GetParam();
  const Pictures p{Solid(800, 600, kOld), Solid(800, 600, kNew)};
  const EffectRun run = Play(c.effect, p, 200);
  ASSERT_EQ(run.FrameCount(), c.frames);
  EXPECT_EQ(run.frames[0], (std::vector<Copy>{{c.fold, c.fold, Source::kNew},
                                              {c.band, c.band, Source::kScratch}}));
  // The hard band paints everything before the final copy; the soft band leaves nothing.
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllFour, SoftWipes,
    ::testing::Values(SoftWipeCase{117, {0, 0, 4, 600}, {4, 0, 84, 600}, 200},
                      SoftWipeCase{118, {796, 0, 800, 600}, {716, 0, 796, 600}, 201},
                      SoftWipeCase{119, {0, 0, 800, 3}, {0, 3, 800, 63}, 200},
                      SoftWipeCase{120, {0, 597, 800, 600}, {0, 537, 800, 597}, 201}),
    [](const auto& info) { return "Effect" + std::to_string(info.param.effect); });

TEST(SoftWipes, FirstSoftBandRampsFromNewToOld) {
  const Pictures p{Solid(800, 600, kOld), Solid(800, 600, kNew)};
  // From the left: columns 4..83, column 4 opaque, column 83 clear.
  const EffectRun left = Play(117, p, 200, 0);
  for (int c = 0; c < 80; ++c) {
    const int a = static_cast<int>(std::ceil((79 - c) * 255.0 / 79));
    EXPECT_TRUE(Blended(left.image.GetPixel(4 + c, 300), kOld, kNew, a)) << "column " << c;
  }
  EXPECT_TRUE(SameColour(left.image.GetPixel(4, 0), kNew));
  EXPECT_TRUE(SameColour(left.image.GetPixel(83, 599), kOld));
  EXPECT_TRUE(SameColour(left.image.GetPixel(84, 0), kOld));  // beyond: untouched

  // From the bottom: rows 537..596, row 596 opaque (next to the hard band), 537 clear.
  const EffectRun bottom = Play(120, p, 200, 0);
  for (int r = 0; r < 60; ++r) {
    const int a = static_cast<int>(std::ceil(r * 255.0 / 59));
    EXPECT_TRUE(Blended(bottom.image.GetPixel(400, 537 + r), kOld, kNew, a)) << "row " << r;
  }
  EXPECT_TRUE(SameColour(bottom.image.GetPixel(0, 596), kNew));
  EXPECT_TRUE(SameColour(bottom.image.GetPixel(799, 537), kOld));
}

// Along the direction of travel: the first pixel ahead of the hard band, and the last
// pixel of the soft band, as coordinates along the axis, from a frame's copies.
struct Ahead {
  int edge;  // first pixel past the hard band, -1 when it lies off the frame
  int step;  // +1 or -1: direction of travel
};

Ahead EdgeAhead(int effect, const gfx::Rect& fold, int w, int h) {
  switch (effect) {
    case 117:
      return {fold.Right < w ? fold.Right : -1, +1};
    case 118:
      return {fold.Left - 1, -1};
    case 119:
      return {fold.Bottom < h ? fold.Bottom : -1, +1};
    default:
      return {fold.Top - 1, -1};
  }
}

TEST(SoftWipes, SoftEdgeStaysOpaqueAgainstTheHardEdgeAllTheWay) {
  // Also while the soft band pokes out past the frame's far edge: its ramp must keep its
  // place rather than slide so that its clear end meets the hard band.
  const int w = 100, h = 50, steps = 20;  // soft band 10 wide, 5 high
  const Pictures p{Solid(w, h, kOld), Solid(w, h, kNew)};
  // How much of the new picture a pixel shows, 0..255, read from the green channel.
  auto opacity = [](gfx::Pixel px) {
    return (gfx::GreenOf(px) - gfx::GreenOf(kOld)) * 255.0 /
           (gfx::GreenOf(kNew) - gfx::GreenOf(kOld));
  };
  for (int effect = 117; effect <= 120; ++effect) {
    const bool across = effect == 117 || effect == 118;
    const int length = across ? w : h;
    const int band = across ? 10 : 5;
    // Rounding can put the band a pixel off the hard edge: one step of the ramp.
    const double ramp_step = 255.0 / (band - 1) + 2;
    const int frames = Play(effect, p, steps).FrameCount();
    int checked_at_far_edge = 0;
    for (int k = 0; k < frames; ++k) {
      const EffectRun run = Play(effect, p, steps, k);
      gfx::Rect fold;
      for (const Copy& c : run.frames.back())
        if (c.source == Source::kNew) fold = c.dst;
      if (fold.IsEmpty()) continue;
      const Ahead a = EdgeAhead(effect, fold, w, h);
      if (a.edge < 0 || a.edge >= length) continue;
      auto at = [&](int pos) {
        return opacity(across ? run.image.GetPixel(pos, h / 2) : run.image.GetPixel(w / 2, pos));
      };
      EXPECT_GE(at(a.edge), 255 - ramp_step) << effect << " frame " << k;
      for (int i = 1; i < band; ++i) {
        const int pos = a.edge + a.step * i;
        if (pos < 0 || pos >= length) break;
        EXPECT_LE(at(pos), at(pos - a.step) + 1) << effect << " frame " << k << " at " << i;
      }
      const int far = a.edge + a.step * (band - 1);
      if (far >= 0 && far < length) {
        EXPECT_LE(at(far), ramp_step) << effect << " frame " << k;
      } else {
        ++checked_at_far_edge;
      }
    }
    EXPECT_GT(checked_at_far_edge, 0) << effect;
  }
}

TEST(SoftWipes, OnePixelSoftBandIsOpaque) {
  // Under 11 pixels the soft band is one pixel: it shows the new picture at full strength.
  const struct {
    int effect, w, h;
  } kCases[] = {{117, 8, 20}, {118, 10, 20}, {119, 20, 9}, {120, 20, 10}};
  for (const auto& c : kCases) {
    const Pictures p{Solid(c.w, c.h, kOld), Solid(c.w, c.h, kNew)};
    const EffectRun first = Play(c.effect, p, 4, 0);
    ASSERT_EQ(first.frames[0].size(), 2u) << c.effect;
    const gfx::Rect band = first.frames[0][1].dst;
    EXPECT_EQ(c.effect <= 118 ? band.Width() : band.Height(), 1) << c.effect;
    EXPECT_TRUE(SameColour(first.image.GetPixel(band.Left, band.Top), kNew)) << c.effect;

    const EffectRun full = Play(c.effect, p, 4);
    EXPECT_EQ(effect_harness::DifferingPixels(full.image, full.to), 0) << c.effect;
  }
}

TEST(FadeEffects, OddSizesStepsAndStopsEndOnTheNewPicture) {
  for (int effect = 115; effect <= 120; ++effect) {
    for (int steps : {1, 7, 32}) {
      const EffectRun run = RunEffect(effect, 37, 23, steps);
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0)
          << effect << " steps " << steps;
    }
    Options stop;
    stop.abort_at_frame = 1;
    const EffectRun cut = RunEffect(effect, 37, 23, 32, stop);
    EXPECT_EQ(cut.FrameCount(), 2) << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(cut.image, cut.to), 0) << effect;
  }
}

}  // namespace
}  // namespace trans
