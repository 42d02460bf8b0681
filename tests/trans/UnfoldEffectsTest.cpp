// The unfold, line, sweep and download effects (23..64) played on a recording canvas,
// checked frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "trans/EffectHarness.h"

namespace trans {
namespace {

using effect_harness::EffectRun;
using effect_harness::Options;
using effect_harness::RunEffect;
using effect_harness::Source;

// The frame (1-based) in which every pixel was first painted, 0 for never. Every copy
// of these effects must take the new picture to the same place.
class PaintTimes {
 public:
  PaintTimes(const EffectRun& run, int w, int h) : w_(w), h_(h), time_(size_t(w) * h, 0) {
    Fill(run);
  }
  int At(int x, int y) const { return time_[size_t(y) * w_ + x]; }
  int Latest() const { return *std::max_element(time_.begin(), time_.end()); }
  int Earliest() const { return *std::min_element(time_.begin(), time_.end()); }

  // Reports the first pixel whose time differs from expected(x, y).
  template <typename F>
  ::testing::AssertionResult Matches(F expected) const {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != expected(x, y))
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") painted in frame " << At(x, y)
                 << ", expected " << expected(x, y);
    return ::testing::AssertionSuccess();
  }

 private:
  void Fill(const EffectRun& run) {
    for (size_t f = 0; f < run.frames.size(); ++f) {
      for (const auto& copy : run.frames[f]) {
        ASSERT_EQ(copy.source, Source::kNew) << "frame " << f + 1;
        ASSERT_EQ(copy.src, copy.dst) << "frame " << f + 1;
        const gfx::Rect r = copy.dst;
        ASSERT_TRUE(!r.IsEmpty() && r.Left >= 0 && r.Top >= 0 && r.Right <= w_ && r.Bottom <= h_)
            << "frame " << f + 1 << " rect " << r.Left << "," << r.Top << "," << r.Right << ","
            << r.Bottom;
        for (int y = r.Top; y < r.Bottom; ++y)
          for (int x = r.Left; x < r.Right; ++x)
            if (time_[size_t(y) * w_ + x] == 0) time_[size_t(y) * w_ + x] = int(f) + 1;
      }
    }
  }

  int w_, h_;
  std::vector<int> time_;
};

// How many frames each effect lasts: as long as its longest band.
int ExpectedFrames(int effect, int w, int h, int s) {
  const int lw = std::max(1, std::min(s, w / 2));
  const int lh = std::max(1, std::min(s, h / 2));
  const int t = std::max(4, s / 3);
  const int k = std::max(1, std::min(s / 4, h / 4));
  switch (effect) {
    case 23:
    case 25:
    case 27:
      return s;
    case 33:
      return s + 2;
    case 36:
    case 38:
      return 9 * (s / 2) + s;
    case 41:
    case 42:
      return int(std::nearbyint(2.35 * s));
    case 43:
      return lw;
    case 44:
      return lh;
    case 45:
      return 2 * lw;
    case 46:
    case 57:
    case 58:
    case 59:
    case 60:
      return 2 * lh;
    case 47:
    case 50:
    case 52:
    case 55:
      return 2 * s;
    case 48:
    case 49:
    case 53:
    case 54:
      return 2 * s + 1;
    case 51:
    case 56:
      return s + 1;
    case 61:
    case 62:
      return 10 * t + 1;
    case 63:
    case 64:
      return 4 * k;
    default:  // 24, 26, 28..32, 34, 35, 37, 39, 40
      return s + 1;
  }
}

class EveryUnfoldEffect : public ::testing::TestWithParam<int> {};

TEST_P(EveryUnfoldEffect, FrameCountsAtSeveralSizes) {
  const int effect = GetParam();
  struct Size {
    int w, h, s;
  };
  for (Size z : {Size{800, 600, 200}, Size{119, 95, 32}, Size{1024, 768, 8}, Size{640, 480, 3}}) {
    const EffectRun run = RunEffect(effect, z.w, z.h, z.s);
    EXPECT_EQ(run.FrameCount(), ExpectedFrames(effect, z.w, z.h, z.s))
        << z.w << "x" << z.h << " S=" << z.s;
    // Whatever the effect left, the new picture is exact after the final copy.
    EXPECT_TRUE(run.final_copy.has_value());
    EXPECT_TRUE(run.after_effect.empty());
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
  }
}

TEST_P(EveryUnfoldEffect, PaintsTheWholeNewPictureInPlaceOnAFullHdScreen) {
  // 1920 x 1080 at the default speed: 480 steps, every band arrives exactly.
  const int effect = GetParam();
  const EffectRun run = RunEffect(effect, 1920, 1080, 480);
  const PaintTimes times(run, 1920, 1080);
  EXPECT_EQ(run.FrameCount(), ExpectedFrames(effect, 1920, 1080, 480));
  EXPECT_EQ(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
  // Bands copy what they uncover, not their whole area again every frame: in total a few
  // frames' worth (the overlapping half-cell lines of the grids come to about three).
  double copied = 0;
  for (const auto& frame : run.frames)
    for (const auto& copy : frame) copied += double(copy.dst.Width()) * copy.dst.Height();
  EXPECT_LE(copied, 4.0 * 1920 * 1080);
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryUnfoldEffect, ::testing::Range(23, 65));

TEST(UnfoldPlay, UpLeftUnfoldGrowsARectangleFromTheCorner) {
  // 800 x 600 in 200 steps: after frame k exactly (0, 0) .. (4k, 3k) is painted.
  const EffectRun run = RunEffect(27, 800, 600, 200);
  const PaintTimes times(run, 800, 600);
  EXPECT_TRUE(times.Matches([](int x, int y) { return std::max(x / 4, y / 3) + 1; }));
}

TEST(UnfoldPlay, LinesFromUpAndBottomInterleaveWithTheStepCountCapped) {
  // 800 steps on 600 rows play as 300: even rows from the top, odd rows from the bottom.
  const EffectRun run = RunEffect(44, 800, 600, 800);
  ASSERT_EQ(run.FrameCount(), 300);
  const PaintTimes times(run, 800, 600);
  EXPECT_TRUE(times.Matches([](int, int y) { return y % 2 == 0 ? y / 2 + 1 : (599 - y) / 2 + 1; }));
}

TEST(UnfoldPlay, DownloadFromLeftPaintsOneSliceOfEveryCellPerPass) {
  struct Case {
    int w, h, s, k;  // k frames per pass, cells of 16 pixels in both
  };
  for (Case c : {Case{800, 600, 200, 50}, Case{1920, 1080, 480, 120}}) {
    const EffectRun run = RunEffect(63, c.w, c.h, c.s);
    ASSERT_EQ(run.FrameCount(), 4 * c.k);
    const PaintTimes times(run, c.w, c.h);
    EXPECT_TRUE(times.Matches([&](int x, int) {
      const int pass = (x % 16) / 4 + 1, cell = x / 16;
      return (pass - 1) * c.k + cell + 1;
    })) << c.w
        << "x" << c.h;
  }
}

TEST(UnfoldPlay, SweepWipesTheTenColumnsOneAfterAnother) {
  struct Case {
    int s, t;
  };
  for (Case c : {Case{200, 66}, Case{8, 4}}) {
    const EffectRun run = RunEffect(61, 800, 600, c.s);
    ASSERT_EQ(run.FrameCount(), 10 * c.t + 1) << "S=" << c.s;
    const PaintTimes times(run, 800, 600);
    for (int k = 1; k <= 10; ++k) {
      int first = run.FrameCount() + 1, last = 0;
      for (int y = 0; y < 600; ++y) {
        for (int x = 80 * (k - 1); x < 80 * k; ++x) {
          ASSERT_GT(times.At(x, y), 0) << "column " << k << " S=" << c.s;
          first = std::min(first, times.At(x, y));
          last = std::max(last, times.At(x, y));
        }
      }
      // Column k is wiped during its own T frames: at most a sliver at the edge it comes
      // from shows one frame early.
      EXPECT_GE(first, (k - 1) * c.t) << "column " << k << " S=" << c.s;
      EXPECT_EQ(last, k * c.t) << "column " << k << " S=" << c.s;
    }
  }
}

TEST(UnfoldPlay, CrossLinesOnThePreviewStartOnePixelInsideTheBottomEdge) {
  const EffectRun run = RunEffect(57, 119, 95, 32);
  ASSERT_EQ(run.FrameCount(), 64);
  const PaintTimes times(run, 119, 95);
  // Frame 1: the vertical band covers columns 0..1, the horizontal band rows 92..93; the
  // bottom row waits for the vertical lines.
  for (int y = 0; y < 95; ++y)
    for (int x = 0; x < 119; ++x)
      EXPECT_EQ(times.At(x, y) == 1, x < 2 || y == 92 || y == 93) << x << "," << y;
  EXPECT_GT(times.Earliest(), 0);
}

TEST(UnfoldPlay, ColumnsHorizontallyCloseEachRowFurtherLeft) {
  // Row k is closed about 0.1 k of the width short of the right edge, where its left and
  // right bands meet; the top row is painted by its left band alone.
  const EffectRun run = RunEffect(41, 800, 600, 200);
  const PaintTimes times(run, 800, 600);
  ASSERT_GT(times.Earliest(), 0);
  for (int k = 0; k < 10; ++k) {
    const int y = 60 * k + 30;
    int last = 0;
    for (int x = 0; x < 800; ++x) last = std::max(last, times.At(x, y));
    for (int x = 0; x < 800; ++x) {
      if (times.At(x, y) == last) {
        EXPECT_LE(std::abs(x - (800 - 80 * k)), 6) << "row " << k << " closes at " << x;
      }
    }
  }
}

TEST(UnfoldPlay, ExtraStepsPaintNothingNew) {
  struct Case {
    int effect, frames, last_painting_frame;
  };
  // 24 ends one step past the left edge; 33's boxes touch the frame only at their corner
  // at first, so the first frame paints nothing.
  for (Case c : {Case{24, 201, 200}, Case{26, 201, 200}, Case{61, 661, 660}}) {
    const EffectRun run = RunEffect(c.effect, 800, 600, 200);
    EXPECT_EQ(run.FrameCount(), c.frames) << c.effect;
    EXPECT_EQ(PaintTimes(run, 800, 600).Latest(), c.last_painting_frame) << c.effect;
  }
  const EffectRun boxes = RunEffect(33, 800, 600, 200);
  ASSERT_GE(boxes.FrameCount(), 2);
  EXPECT_TRUE(boxes.frames[0].empty());
  EXPECT_FALSE(boxes.frames[1].empty());
}

TEST(UnfoldPlay, StopEndsAfterTheFrameInProgress) {
  for (int effect : {23, 41, 47, 61, 63}) {
    Options stop;
    stop.abort_at_frame = 3;
    const EffectRun run = RunEffect(effect, 320, 240, 64, stop);
    // The stop is seen after drawing: frame 3 is still completed, no frame follows.
    EXPECT_EQ(run.FrameCount(), 4) << effect;
    EXPECT_FALSE(run.frames[3].empty()) << effect;
    ASSERT_TRUE(run.final_copy.has_value()) << effect;
    EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << effect;

    stop.no_final_copy = true;
    const EffectRun cut = RunEffect(effect, 320, 240, 64, stop);
    EXPECT_EQ(cut.FrameCount(), 4) << effect;
    EXPECT_FALSE(cut.final_copy.has_value()) << effect;
    // The canvas keeps the partly painted picture: some new pixels, some old.
    const long changed = effect_harness::DifferingPixels(cut.image, cut.from);
    EXPECT_GT(changed, 0) << effect;
    EXPECT_GT(effect_harness::DifferingPixels(cut.image, cut.to), 0) << effect;
  }
}

}  // namespace
}  // namespace trans
