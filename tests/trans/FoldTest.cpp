/*
 * Tests how TFold turns a position, a size and a per-step offset into the rectangle drawn on each
 * frame. Each case calls Init with a frame bitmap, which sets the clamping bounds, and then calls
 * Step, which fills DestRect and SrcRect. The parameterised cases check the rectangles of the
 * first two steps. The two plain tests check what happens at and after the last step, and with
 * zero steps.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "EffectHarness.h"

#include "trans/Fold.h"

namespace trans {
namespace {

struct FoldCase {
  const char* what;
  int x, y, size_x, size_y;
  double step_x, step_y;
  gfx::Rect first;   // rectangle after the first step
  gfx::Rect second;  // after the second
};

// Lets gtest print a failing case as its label instead of the struct's raw bytes.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.what; }

class FoldGeometry : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldGeometry, RectanglesOfTheFirstTwoSteps) {
  const FoldCase& c = GetParam();
  // The 100 x 50 frame bounds every rectangle, and 10 steps keep both Step calls returning true.
  gfx::Bitmap32 frame(100, 50);
  TFold fold;
  fold.Init(c.x, c.y, c.size_x, c.size_y, 10, c.step_x, c.step_y, frame);
  ASSERT_TRUE(fold.Step());
  EXPECT_EQ(fold.DestRect, c.first) << c.what;
  EXPECT_EQ(fold.SrcRect, fold.DestRect);
  ASSERT_TRUE(fold.Step());
  EXPECT_EQ(fold.DestRect, c.second) << c.what;
  EXPECT_EQ(fold.SrcRect, fold.DestRect);
}

// Worked example for "enters from the left": edges -12..-2 lie off the frame, so the first
// rectangle is empty; one step of 4 gives -8..2, clamped to 0..2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldGeometry,
    ::testing::Values(
        // The first step shows the band where it was put; it moves afterwards.
        FoldCase{"moves after drawing", 10, 0, 5, 50, 5, 0, {10, 0, 15, 50}, {15, 0, 20, 50}},
        FoldCase{"negative extent covers X+SizeX..X",
                 40,
                 0,
                 -8,
                 50,
                 -4,
                 0,
                 {32, 0, 40, 50},
                 {28, 0, 36, 50}},
        // 0.5 -> 0, 2.5 -> 2, 1.5 -> 2, 3.5 -> 4: ties go to the even neighbour.
        FoldCase{"ties round to even", 0, 0, 2, 50, 0.5, 0, {0, 0, 2, 50}, {0, 0, 2, 50}},
        FoldCase{"ties round to even, odd start",
                 1,
                 10,
                 2,
                 10,
                 0.5,
                 0.5,
                 {1, 10, 3, 20},
                 {2, 10, 4, 20}},
        FoldCase{
            "clamped at the left and top edges", -5, -5, 10, 10, 0, 0, {0, 0, 5, 5}, {0, 0, 5, 5}},
        FoldCase{"clamped at the right and bottom edges",
                 95,
                 45,
                 10,
                 10,
                 0,
                 0,
                 {95, 45, 100, 50},
                 {95, 45, 100, 50}},
        FoldCase{"spanning past both sides draws nothing", -1, 0, 102, 50, 0, 0, {}, {}},
        // Visibility is judged on the edges, not on the rounded rectangle.
        FoldCase{"edge exactly on the frame border counts as visible",
                 -10,
                 0,
                 10,
                 50,
                 0,
                 0,
                 {0, 0, 0, 50},
                 {0, 0, 0, 50}},
        FoldCase{"off the frame vertically", 10, 51, 5, 10, 0, -2, {}, {10, 49, 15, 50}},
        FoldCase{"enters from the left", -12, 0, 10, 50, 4, 0, {}, {0, 0, 2, 50}}),
    [](const auto& info) { return effect_harness::CaseName(info.param.what); });

TEST(Fold, LastStepDrawsAtTheInitialPlaceAndEndsWithoutFurtherChange) {
  gfx::Bitmap32 frame(20, 10);
  TFold fold;
  // With a single step, the first Step already returns false, yet it still sets DestRect at the
  // start: 3..3+4 across and 2..2+5 down.
  fold.Init(3, 2, 4, 5, 1, 7, 7, frame);
  EXPECT_EQ(fold.FrameWidth, 20);
  EXPECT_EQ(fold.FrameHeight, 10);
  EXPECT_FALSE(fold.Step());
  EXPECT_EQ(fold.DestRect, (gfx::Rect{3, 2, 7, 7}));
  EXPECT_EQ(fold.StepsLeft, 0);

  // Used up: no movement, rectangles kept for the copies of later frames.
  const double x = fold.X;
  EXPECT_FALSE(fold.Step());
  EXPECT_EQ(fold.X, x);
  EXPECT_EQ(fold.DestRect, (gfx::Rect{3, 2, 7, 7}));
}

TEST(Fold, ZeroStepsNeverDraws) {
  gfx::Bitmap32 frame(20, 10);
  TFold fold;
  // Zero steps: Step neither draws nor moves, so X keeps its initial 3.
  fold.Init(3, 2, 4, 5, 0, 1, 1, frame);
  EXPECT_FALSE(fold.Step());
  EXPECT_EQ(fold.DestRect, gfx::Rect{});
  EXPECT_EQ(fold.X, 3);
}

}  // namespace
}  // namespace trans
