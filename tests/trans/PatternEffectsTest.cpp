#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "trans/EffectHarness.h"
#include "trans/PatternPieces.h"

namespace {

using effect_harness::Copy;
using effect_harness::kNewTag;
using effect_harness::RunEffect;
using effect_harness::Source;
using trans::PatternPlan;
using trans::PlanPattern;

struct PlanCase {
  const char* what;
  int effect, w, h, steps;
  int d, quota, pieces, frames;
};

class PatternPlans : public ::testing::TestWithParam<PlanCase> {};

// The plan and the number of frames the effect really plays.
TEST_P(PatternPlans, PiecesQuotaAndFrames) {
  const PlanCase& c = GetParam();
  const PatternPlan p = PlanPattern(c.effect - 95, c.w, c.h, c.steps);
  EXPECT_EQ(p.D, c.d) << c.what;
  EXPECT_EQ(p.Quota, c.quota) << c.what;
  EXPECT_EQ(p.PieceCount, c.pieces) << c.what;
  const auto run = RunEffect(c.effect, c.w, c.h, c.steps);
  EXPECT_EQ(run.FrameCount(), c.frames) << c.what;
  const gfx::Rect whole{0, 0, c.w, c.h};
  for (const auto& frame : run.frames)
    ASSERT_EQ(frame, (std::vector<Copy>{{whole, whole, Source::kScratch}})) << c.what;
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternPlans,
    ::testing::Values(PlanCase{"horizontal lines, preview", 96, 119, 95, 32, 32, 1, 32, 32},
                      PlanCase{"horizontal lines, fewer lines than steps", 96, 40, 20, 32, 20, 1,
                               20, 20},
                      PlanCase{"vertical lines", 97, 119, 95, 32, 32, 1, 32, 32},
                      PlanCase{"rectangles, preview", 98, 119, 95, 32, 23, 20, 576, 29},
                      PlanCase{"rectangles, 800x600", 98, 800, 600, 200, 150, 148, 151 * 151, 155},
                      PlanCase{"ellipses, 800x600", 99, 800, 600, 200, 75, 72, 76 * 76, 81},
                      PlanCase{"large ellipses, 800x600", 100, 800, 600, 200, 10, 1, 121, 121},
                      PlanCase{"large ellipses, preview", 100, 119, 95, 32, 10, 1, 121, 121},
                      // The frame cap S^3 cuts the effect short at 4 steps (64 frames); the final
                      // copy shows the rest.
                      PlanCase{"large ellipses, 5 steps", 100, 64, 48, 5, 10, 1, 121, 121},
                      PlanCase{"large ellipses, 4 steps: capped", 100, 64, 48, 4, 10, 1, 121, 64},
                      // Too low for a division: at least one, so the pieces never divide by zero.
                      PlanCase{"rectangles, 3 rows high", 98, 40, 3, 32, 1, 1, 4, 4},
                      PlanCase{"ellipses, 7 rows high", 99, 40, 7, 32, 1, 1, 4, 4}));

// Lines and cells tile the frame: each pixel belongs to exactly one piece, and the lines
// of 95 rows in 32 pieces are 2 or 3 rows high.
TEST(PatternPieces, LinesAndCellsTileTheFrame) {
  struct Case {
    int index, w, h, steps;
  };
  for (const Case& c :
       {Case{1, 119, 95, 32}, Case{2, 119, 95, 32}, Case{3, 119, 95, 32}, Case{3, 800, 600, 200}}) {
    const PatternPlan p = PlanPattern(c.index, c.w, c.h, c.steps);
    std::vector<int> hits(static_cast<size_t>(c.w) * c.h, 0);
    for (int piece = 0; piece < p.PieceCount; ++piece) {
      const gfx::Rect r =
          gfx::Intersect(trans::PieceRect(p, piece, c.w, c.h), gfx::Rect{0, 0, c.w, c.h});
      if (c.index == 1) {
        EXPECT_TRUE(r.Height() == 2 || r.Height() == 3) << piece;
      }
      for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) ++hits[static_cast<size_t>(y) * c.w + x];
      }
    }
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int n) { return n == 1; }))
        << "pattern " << c.index << " at " << c.w << "x" << c.h;
  }
}

TEST(PatternPieces, EllipsesAreTwiceACellCentredOnTheGridPoint) {
  const PatternPlan p = PlanPattern(4, 800, 600, 200);  // d = 75
  // cell (0, 0): centred on (0, 0), reaching one cell out on each side
  EXPECT_EQ(trans::PieceRect(p, 0, 800, 600), (gfx::Rect{-10, -8, 10, 8}));
  // cell (2, 1) = entry 2 + 76 * 1
  EXPECT_EQ(trans::PieceRect(p, 2 + 76, 800, 600), (gfx::Rect{10, 0, 32, 16}));
}

// The mix: for k = 0..n-1 exchange entries k and Random(n); pieces come off the end.
TEST(PatternPieces, ShuffleExchangesEachEntryWithARandomOneAndDealsFromTheEnd) {
  std::vector<int> list{0, 1, 2, 3};
  const std::vector<int> draws{2, 0, 3, 3};
  size_t next = 0;
  std::vector<int> asked;
  trans::ShufflePieces(list, [&](int n) {
    asked.push_back(n);
    return draws[next++];
  });
  // k=0 <-> 2: 2 1 0 3; k=1 <-> 0: 1 2 0 3; k=2 <-> 3: 1 2 3 0; k=3 <-> 3: unchanged
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(asked, (std::vector<int>{4, 4, 4, 4}));

  trans::PatternDeck deck(list, 3);
  EXPECT_EQ(deck.NextFrame(), (std::vector<int>{0, 3, 2}));
  EXPECT_FALSE(deck.Done());
  EXPECT_EQ(deck.NextFrame(), (std::vector<int>{1}));  // fewer than the quota: the last
  EXPECT_TRUE(deck.Done());
}

TEST(PatternPieces, ExactlyEmptiedDeckIsDoneWithItsLastFullFrame) {
  trans::PatternDeck deck({5, 6, 7, 8}, 2);
  EXPECT_EQ(deck.NextFrame().size(), 2u);
  EXPECT_FALSE(deck.Done());
  EXPECT_EQ(deck.NextFrame().size(), 2u);
  EXPECT_TRUE(deck.Done());
}

// Every piece is painted exactly once, and once all are painted the frame is covered.
TEST(PatternFrames, EachLineIsPaintedOnceAndTheFrameEndsCovered) {
  const int w = 40, h = 95, steps = 32;
  std::set<int> seen_tops;
  const int frames = RunEffect(96, w, h, steps).FrameCount();
  ASSERT_EQ(frames, 32);
  gfx::Bitmap32 previous;
  for (int k = 0; k < frames; ++k) {
    effect_harness::Options opt;
    opt.abort_at_frame = k;
    const auto run = RunEffect(96, w, h, steps, opt);
    const gfx::Bitmap32& now = run.image_before_final;
    // The rows that changed in frame k form one line not painted before.
    int top = h, bottom = 0;
    for (int y = 0; y < h; ++y) {
      const bool changed = (k == 0 ? run.from : previous).GetPixel(0, y) != now.GetPixel(0, y);
      if (changed) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    ASSERT_LT(top, bottom) << "frame " << k << " painted nothing";
    EXPECT_TRUE(bottom - top == 2 || bottom - top == 3) << "frame " << k;
    EXPECT_TRUE(seen_tops.insert(top).second) << "line at " << top << " painted twice";
    previous = now;
  }
  for (int y = 0; y < h; ++y) ASSERT_EQ(gfx::AlphaOf(previous.GetPixel(w / 2, y)), kNewTag) << y;
}

TEST(PatternFrames, OverlappingEllipsesCoverTheFrameBeforeTheFinalCopy) {
  struct Case {
    int effect, w, h, steps;
  };
  for (const Case& c : {Case{99, 119, 95, 32}, Case{100, 119, 95, 32}, Case{99, 800, 600, 200},
                        Case{98, 119, 95, 32}, Case{97, 119, 95, 32}}) {
    const auto run = RunEffect(c.effect, c.w, c.h, c.steps);
    long old_pixels = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        old_pixels += gfx::AlphaOf(run.image_before_final.GetPixel(x, y)) != kNewTag;
    EXPECT_EQ(old_pixels, 0) << "effect " << c.effect << " at " << c.w << "x" << c.h;
  }
}

TEST(PatternFrames, TheSeedDecidesTheOrder) {
  effect_harness::Options a, b;
  a.abort_at_frame = b.abort_at_frame = 10;
  a.seed = 7;
  b.seed = 8;
  const auto first = RunEffect(98, 119, 95, 32, a);
  const auto again = RunEffect(98, 119, 95, 32, a);
  const auto other = RunEffect(98, 119, 95, 32, b);
  EXPECT_EQ(effect_harness::DifferingPixels(first.image_before_final, again.image_before_final), 0);
  EXPECT_NE(effect_harness::DifferingPixels(first.image_before_final, other.image_before_final), 0);
}

}  // namespace
