#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "EffectHarness.h"
#include "trans/Slide.h"

namespace trans {
namespace {

using effect_harness::Copy;
using effect_harness::EffectRun;
using effect_harness::RunEffect;
using effect_harness::Source;

// ---- TSlide ----

struct SlideCase {
  const char* what;
  int x0, y0;
  double step_x, step_y;
  gfx::Rect strip;
  gfx::Rect dest, src;  // after the first step
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.what; }

class SlideStep : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideStep, FirstStepMovesThenClipsToTheStrip) {
  const SlideCase& c = GetParam();
  gfx::Bitmap32 frame(100, 50);
  TSlide slide;
  slide.Init(c.x0, c.y0, 5, c.step_x, c.step_y, c.strip.Left, c.strip.Top, c.strip.Right,
             c.strip.Bottom, frame);
  EXPECT_TRUE(slide.Step());
  EXPECT_EQ(slide.DestRect, c.dest) << c.what;
  EXPECT_EQ(slide.SrcRect, c.src) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlideStep,
    ::testing::Values(
        // Content shifted left: its left part is cut off at the strip's left edge.
        SlideCase{
            "from the left", -100, 0, 10, 0, {0, 0, 100, 50}, {0, 0, 10, 50}, {90, 0, 100, 50}},
        SlideCase{
            "from the right", 100, 0, -10, 0, {0, 0, 100, 50}, {90, 0, 100, 50}, {0, 0, 10, 50}},
        SlideCase{"from above inside a strip, ties to even",
                  0,
                  -30,
                  0,
                  12.5,
                  // Y = -17.5: 40 - 17.5 = 22.5 rounds to 22
                  {20, 10, 60, 40},
                  {20, 10, 60, 22},
                  {20, 28, 60, 40}},
        SlideCase{"from below, ties to even",
                  0,
                  30,
                  0,
                  -0.5,
                  {20, 10, 60, 40},
                  // Y = 29.5: 10 + 29.5 = 39.5 rounds to 40
                  {20, 40, 60, 40},
                  {20, 10, 60, 10}},
        SlideCase{
            "diagonal", -100, -50, 25, 12.5, {0, 0, 100, 50}, {0, 0, 25, 12}, {75, 38, 100, 50}},
        SlideCase{"offset beyond the strip draws nothing", -80, 0, 10, 0, {50, 0, 100, 50}, {}, {}},
        SlideCase{"offset beyond the strip vertically", 0, 60, 0, -5, {0, 0, 100, 50}, {}, {}},
        SlideCase{"in place", 3, 0, -3, 0, {10, 5, 30, 25}, {10, 5, 30, 25}, {10, 5, 30, 25}}),
    [](const auto& info) { return effect_harness::CaseName(info.param.what); });

TEST(Slide, StepsRunOutThenNothingChanges) {
  gfx::Bitmap32 frame(100, 50);
  TSlide slide;
  slide.Init(-100, 0, 2, 50, 0, 0, 0, 100, 50, frame);
  EXPECT_EQ(slide.FrameWidth, 100);
  EXPECT_EQ(slide.FrameHeight, 50);
  EXPECT_TRUE(slide.Step());
  EXPECT_FALSE(slide.Step());
  EXPECT_EQ(slide.DestRect, (gfx::Rect{0, 0, 100, 50}));
  EXPECT_FALSE(slide.Step());
  EXPECT_EQ(slide.X, 0);
  EXPECT_EQ(slide.DestRect, (gfx::Rect{0, 0, 100, 50}));
}

// ---- the effects on a recording canvas ----

// The copies of one frame keyed by the left edge of their destination.
std::multimap<int, Copy> ByLeft(const std::vector<Copy>& frame) {
  std::multimap<int, Copy> m;
  for (const Copy& c : frame) m.insert({c.dst.Left, c});
  return m;
}

struct EffectShape {
  int effect;
  int pieces;      // strips (and bands) drawn at most per frame
  bool staggered;  // plays S + 9 (S div 4) frames
};

TEST(SlideEffects, FrameCountsPiecesAndTheNewPictureInPlace) {
  const EffectShape shapes[] = {{1, 1, false},   {2, 1, false},  {3, 1, false},   {4, 1, false},
                                {5, 1, false},   {6, 1, false},  {7, 1, false},   {8, 1, false},
                                {9, 2, false},   {10, 4, false}, {11, 4, false},  {12, 4, false},
                                {13, 10, false}, {14, 10, true}, {15, 10, false}, {16, 10, true},
                                {17, 2, false},  {18, 2, false}, {19, 19, true},  {20, 20, true},
                                {21, 10, false}, {22, 10, false}};
  // Sizes whose quarters are whole pixels: the staggered starts then round exactly.
  constexpr int kW = 120, kH = 88, kS = 16;
  for (const EffectShape& e : shapes) {
    SCOPED_TRACE(e.effect);
    const EffectRun run = RunEffect(e.effect, kW, kH, kS);
    int frames = e.staggered ? kS + 9 * (kS / 4) : kS;
    if (e.effect == 10) frames = kS + 1;  // the second band plays one step more
    EXPECT_EQ(run.FrameCount(), frames);
    size_t most = 0;
    for (const auto& f : run.frames) {
      most = std::max(most, f.size());
      for (const Copy& c : f) {
        EXPECT_FALSE(c.dst.IsEmpty());
        // Strips never draw outside the frame, and the slides copy unscaled.
        EXPECT_GE(c.dst.Left, 0);
        EXPECT_GE(c.dst.Top, 0);
        EXPECT_LE(c.dst.Right, kW);
        EXPECT_LE(c.dst.Bottom, kH);
        EXPECT_EQ(c.dst.Width(), c.src.Width());
        EXPECT_EQ(c.dst.Height(), c.src.Height());
        // Door Open's own test checks its old halves.
        if (e.effect != 10) {
          EXPECT_EQ(c.source, Source::kNew);
        }
      }
    }
    EXPECT_EQ(most, static_cast<size_t>(e.pieces));
    // Every piece arrives in place by its last step, before the final copy. Door Open's
    // old halves end one step short of the edges; only the final copy removes that rest.
    gfx::Bitmap32 shown = run.image_before_final;
    if (e.effect == 10) {
      const int rest = 4;  // Ceil(120 / 16 / 2)
      shown.CopyRect(0, 0, gfx::Rect{0, 0, rest, kH}, run.to);
      shown.CopyRect(kW - rest, 0, gfx::Rect{kW - rest, 0, kW, kH}, run.to);
      EXPECT_GT(effect_harness::DifferingPixels(run.image_before_final, run.to), 0);
    }
    EXPECT_EQ(effect_harness::DifferingPixels(shown, run.to), 0);
    EXPECT_TRUE(run.final_copy.has_value());
  }
}

// Columns start 150 rows further up one after another and play 50 steps more each, so
// they arrive together with the speed 3 rows per step.
TEST(SlideEffects, FallingColumnsStartStaggeredAndArriveInTurn) {
  const EffectRun run = RunEffect(14, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 650);
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const int left = 80 * (k - 1);
    const gfx::Rect column{left, 0, left + 80, 600};
    // Start at Y = -600 - 150 (k - 1): the first visible row shows after 50 (k - 1) + 1
    // steps (frame index 50 (k - 1)).
    const int first = 50 * (k - 1);
    if (first > 0) {
      EXPECT_EQ(ByLeft(run.frames[first - 1]).count(left), 0u);
    }
    const auto appear = ByLeft(run.frames[first]);
    ASSERT_EQ(appear.count(left), 1u);
    EXPECT_EQ(appear.find(left)->second.dst, (gfx::Rect{left, 0, left + 80, 3}));
    EXPECT_EQ(appear.find(left)->second.src, (gfx::Rect{left, 597, left + 80, 600}));
    // Plays 200 + 50 (k - 1) steps and is in place exactly at the last.
    const int last = 200 + 50 * (k - 1) - 1;
    EXPECT_NE(ByLeft(run.frames[last - 1]).find(left)->second.dst, column);
    EXPECT_EQ(ByLeft(run.frames[last]).find(left)->second.dst, column);
    EXPECT_EQ(ByLeft(run.frames[last]).find(left)->second.src, column);
  }
}

TEST(SlideEffects, DoorCloseOnAnOddWidthSplitsAtHalfTheWidth) {
  const EffectRun run = RunEffect(9, 119, 50, 32);
  ASSERT_EQ(run.FrameCount(), 32);
  // Step 119 / 32 / 2 = 1.859375: the halves start at X = -59 and X = 59 and move 59.5
  // in all; the right half ends at -0.5, which rounds its last column away (118.5 -> 118)
  // until the final copy.
  const std::vector<Copy> first = run.frames.front();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].dst, (gfx::Rect{0, 0, 2, 50}));
  EXPECT_EQ(first[0].src, (gfx::Rect{57, 0, 59, 50}));
  EXPECT_EQ(first[1].dst, (gfx::Rect{116, 0, 119, 50}));
  EXPECT_EQ(first[1].src, (gfx::Rect{59, 0, 62, 50}));
  const std::vector<Copy> last = run.frames.back();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].dst, (gfx::Rect{0, 0, 59, 50}));
  EXPECT_EQ(last[1].dst, (gfx::Rect{59, 0, 118, 50}));
  EXPECT_EQ(last[1].src, (gfx::Rect{60, 0, 119, 50}));
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

TEST(SlideEffects, DoorOpenSlidesTheOldHalvesOutBehindTwoBands) {
  const EffectRun run = RunEffect(10, 800, 600, 200);
  ASSERT_EQ(run.FrameCount(), 201);
  // Step 2: the old halves start one step back, so the first frame shows them in place.
  const std::vector<Copy> expected_first = {{{0, 0, 400, 600}, {0, 0, 400, 600}, Source::kOld},
                                            {{400, 0, 800, 600}, {400, 0, 800, 600}, Source::kOld},
                                            {{399, 0, 401, 600}, {399, 0, 401, 600}, Source::kNew},
                                            {{399, 0, 401, 600}, {399, 0, 401, 600}, Source::kNew}};
  EXPECT_EQ(run.frames[0], expected_first);
  const std::vector<Copy> expected_second = {
      {{0, 0, 398, 600}, {2, 0, 400, 600}, Source::kOld},
      {{402, 0, 800, 600}, {400, 0, 798, 600}, Source::kOld},
      {{401, 0, 403, 600}, {401, 0, 403, 600}, Source::kNew},
      {{397, 0, 399, 600}, {397, 0, 399, 600}, Source::kNew}};
  EXPECT_EQ(run.frames[1], expected_second);
}

TEST(SlideEffects, DoorOpenStoppedHalfWayLeavesTheOldHalvesUntilTheFinalCopy) {
  effect_harness::Options opt;
  opt.abort_at_frame = 50;
  const EffectRun run = RunEffect(10, 800, 600, 200, opt);
  EXPECT_EQ(run.FrameCount(), 51);
  // Old content still on screen near the edges, the new picture only in the gap.
  EXPECT_EQ(effect_harness::AlphaOf(run.image_before_final, 10, 300), effect_harness::kOldTag);
  EXPECT_EQ(effect_harness::AlphaOf(run.image_before_final, 400, 300), effect_harness::kNewTag);
  EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0);
}

TEST(SlideEffects, ColumnsFromUpAndBottomOverlapByOneRow) {
  const EffectRun run = RunEffect(20, 800, 600, 40);
  const auto last = ByLeft(run.frames.back());
  ASSERT_EQ(last.count(720), 2u);
  auto it = last.find(720);
  const gfx::Rect upper = it->second.dst;
  const gfx::Rect lower = (++it)->second.dst;
  EXPECT_EQ(upper, (gfx::Rect{720, 0, 800, 60}));
  EXPECT_EQ(lower, (gfx::Rect{720, 59, 800, 600}));
}

TEST(SlideEffects, ColumnsFromSidesMeetWhereEachRowIsSplit) {
  const EffectRun run = RunEffect(19, 800, 600, 40);
  std::map<int, std::vector<gfx::Rect>> rows;  // by top
  for (const Copy& c : run.frames.back()) rows[c.dst.Top].push_back(c.dst);
  ASSERT_EQ(rows.size(), 10u);
  for (auto& [top, parts] : rows) {
    SCOPED_TRACE(top);
    int covered = 0;
    for (const gfx::Rect& r : parts) covered += r.Width();
    if (top == 0) {
      // The top row's right part is empty: no copy for it.
      ASSERT_EQ(parts.size(), 1u);
      EXPECT_EQ(parts[0], (gfx::Rect{0, 0, 800, 60}));
    } else {
      ASSERT_EQ(parts.size(), 2u);
      EXPECT_LE(std::abs(parts[0].Right - parts[1].Left), 1);
      EXPECT_NEAR(covered, 800, 1);
    }
  }
}

}  // namespace
}  // namespace trans
