#include <gtest/gtest.h>

#include "gfx/Region.h"
#include "trans/EffectHarness.h"
#include "trans/ShapeGeometry.h"

namespace {

using effect_harness::Copy;
using effect_harness::kNewTag;
using effect_harness::RunEffect;
using effect_harness::Source;
using trans::ShapeTriangles;
using trans::Triangle;

constexpr int kGrid = 87 - 76;

Triangle Tri(int x0, int y0, int x1, int y1, int x2, int y2) {
  return Triangle{{gfx::Point{x0, y0}, gfx::Point{x1, y1}, gfx::Point{x2, y2}}};
}

struct TriangleCase {
  const char* what;
  int effect, i;
  Triangle expected;  // the first (or only) triangle of the frame
};

class ShapeTriangleCases : public ::testing::TestWithParam<TriangleCase> {};

// 800 x 600, 200 steps.
TEST_P(ShapeTriangleCases, FirstTriangleOfTheFrame) {
  const TriangleCase& c = GetParam();
  const auto triangles = ShapeTriangles(c.effect - 76, c.i, 800, 600, 200);
  ASSERT_FALSE(triangles.empty()) << c.what;
  EXPECT_EQ(triangles[0], c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTriangleCases,
    ::testing::Values(
        TriangleCase{"diagonal, frame 1", 77, 1, Tri(0, 0, 0, 6, 8, 0)},
        TriangleCase{"diagonal, frame 100 passes the far corner", 77, 100,
                     Tri(0, 0, 0, 600, 800, 0)},
        TriangleCase{"clock, top edge", 83, 1, Tri(0, 0, 400, 300, 16, 0)},
        TriangleCase{"clock, right edge", 83, 51, Tri(800, 0, 400, 300, 800, 12)},
        TriangleCase{"clock, last frame", 83, 200, Tri(0, 600, 400, 300, 0, 0)},
        TriangleCase{"clock backwards, left edge", 84, 1, Tri(0, 0, 400, 300, 0, 12)},
        TriangleCase{"chaos star, frame 1", 85, 1, Tri(400, 300, 402, 403, 397, 402)},
        TriangleCase{"grid, frame 1 legs 3 and 2", 87, 1, Tri(0, 0, 0, 2, 3, 0)},
        TriangleCase{"quarter clock, frame 1", 88, 1, Tri(0, 0, 0, 600, 7, 0)},
        TriangleCase{"quarter clock, last on the top edge", 88, 114, Tri(0, 0, 0, 600, 798, 0)},
        TriangleCase{"quarter clock, corner turned: whole first triangle", 88, 115,
                     Tri(0, 0, 0, 600, 800, 0)},
        TriangleCase{"quarter clock, down the right edge", 88, 116, Tri(800, 0, 0, 600, 800, 12)},
        TriangleCase{"quarter clock 89, middle case", 89, 86, Tri(0, 600, 800, 600, 800, 0)},
        TriangleCase{"quarter clock 90, middle case", 90, 115, Tri(800, 600, 800, 0, 0, 600)},
        TriangleCase{"quarter clock 91, middle case", 91, 86, Tri(800, 0, 0, 0, 0, 600)},
        TriangleCase{"diamond out, full size", 93, 200, Tri(400, 300, 400, -300, -400, 300)}));

TEST(ShapeTriangles, DiamondOutReachesAFrameAwayFromTheCentreAtTheLastFrame) {
  const auto t = ShapeTriangles(93 - 76, 200, 800, 600, 200);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], Tri(400, 300, 400, -300, -400, 300));
  EXPECT_EQ(t[1], Tri(400, 300, 400, -300, 1200, 300));
  EXPECT_EQ(t[2], Tri(400, 300, 400, 900, 1200, 300));
  EXPECT_EQ(t[3], Tri(400, 300, 400, 900, -400, 300));
}

TEST(ShapeTriangles, GridHasOneTrianglePerCornerOfASixBySixGrid) {
  const auto t = ShapeTriangles(87 - 76, 1, 800, 600, 200);
  ASSERT_EQ(t.size(), 50u);
  EXPECT_EQ(t[1], t[0]);  // the first listed triangle is the grid's at (0, 0)
  // x = 1, y = 2: corner (133, 200), legs 3 and 2
  EXPECT_EQ(t[1 + 1 * 7 + 2], Tri(133, 200, 133, 202, 136, 200));
  EXPECT_EQ(t[49], Tri(800, 600, 800, 602, 803, 600));
}

// Between the two triangles of the first edge, the frame after the hand turns the corner
// paints everything the hand skipped; the next frame starts the second edge.
TEST(ShapeTriangles, QuarterClocksLeaveNoSliverAtTheCorner) {
  for (int index = 12; index <= 15; ++index) {
    const int w = 119, h = 95, s = 32;
    gfx::Region painted;
    for (int i = 0; i <= s; ++i)
      painted = gfx::Region::Combine(
          painted, trans::RegionOfTriangles(ShapeTriangles(index, i, w, h, s)), gfx::RegionOp::kOr);
    const gfx::Region frame = gfx::Region::FromRect(gfx::Rect{0, 0, w, h});
    const gfx::Region missing = gfx::Region::Combine(frame, painted, gfx::RegionOp::kDiff);
    EXPECT_TRUE(missing.IsEmpty())
        << "effect " << index + 76 << " misses " << missing.BoundingBox().Left << ","
        << missing.BoundingBox().Top;
  }
}

// The grid wipe paints only the strips each triangle grew by; with the shared-edge pixel
// rule they add up to exactly the triangles of the next frame.
TEST(ShapeTriangles, GridGrowthStripsAddUpToTheNextTriangles) {
  struct Size {
    int w, h, steps;
  };
  for (const Size& c : {Size{123, 97, 20}, Size{800, 600, 200}, Size{64, 48, 5}}) {
    const int n = trans::TrianglesGrowFrames(c.steps);
    gfx::Region painted;
    int from = -1;
    for (int i = 0; i <= n + 1; ++i) {
      const int to = i > n ? c.steps + 1 : i;
      for (const auto& strip : trans::GridGrowth(from, to, c.w, c.h, c.steps))
        painted =
            gfx::Region::Combine(painted, gfx::Region::FromPolygon(strip), gfx::RegionOp::kOr);
      const gfx::Region want =
          trans::RegionOfTriangles(ShapeTriangles(kGrid, to, c.w, c.h, c.steps));
      ASSERT_EQ(painted.Rects(), want.Rects()) << c.w << "x" << c.h << " counter " << to;
      from = to;
    }
  }
}

// Every effect plays frames 0..S as whole-frame copies of Scratch ("Triangles": n + 2),
// and all but the chaos star have painted the whole frame before the final copy.
TEST(ShapeFrames, CountsAndCoverage) {
  struct Size {
    int w, h, steps;
  };
  for (const Size& s : {Size{119, 95, 32}, Size{120, 90, 8}}) {
    for (int effect = 77; effect <= 95; ++effect) {
      const auto run = RunEffect(effect, s.w, s.h, s.steps);
      const int expected = effect == 87 ? trans::TrianglesGrowFrames(s.steps) + 2 : s.steps + 1;
      ASSERT_EQ(run.FrameCount(), expected) << "effect " << effect;
      const gfx::Rect whole{0, 0, s.w, s.h};
      for (const auto& frame : run.frames)
        ASSERT_EQ(frame, (std::vector<Copy>{{whole, whole, Source::kScratch}}));
      EXPECT_EQ(effect_harness::DifferingPixels(run.image, run.to), 0) << "effect " << effect;
      if (effect == 85) continue;
      long old_pixels = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
          old_pixels += gfx::AlphaOf(run.image_before_final.GetPixel(x, y)) != kNewTag;
      EXPECT_EQ(old_pixels, 0) << "effect " << effect << " at " << s.w << "x" << s.h;
    }
  }
}

TEST(ShapeFrames, TrianglesDrawsTheLastFrameAtItsLargestSize) {
  // n = 100: frames 0..100, then one frame at counter 201; 102 in all.
  const auto run = RunEffect(87, 120, 96, 200);
  EXPECT_EQ(run.FrameCount(), 102);
}

// What the canvas shows after frame k is the old picture with the new one painted through
// every triangle drawn so far.
TEST(ShapeFrames, PaintedAreasAccumulate) {
  const int w = 80, h = 60, s = 16;
  for (int effect : {81, 83, 87, 92}) {
    for (int k : {1, 5, 9}) {
      effect_harness::Options opt;
      opt.abort_at_frame = k;
      const auto run = RunEffect(effect, w, h, s, opt);
      gfx::Region painted;
      for (int i = 0; i <= k; ++i) {
        // The grid's frame after n is drawn at counter S + 1.
        const int counter = effect == 87 && i > trans::TrianglesGrowFrames(s) ? s + 1 : i;
        painted = gfx::Region::Combine(
            painted, trans::RegionOfTriangles(ShapeTriangles(effect - 76, counter, w, h, s)),
            gfx::RegionOp::kOr);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const auto& want = painted.Contains(x, y) ? run.to : run.from;
          ASSERT_EQ(run.image_before_final.GetPixel(x, y), want.GetPixel(x, y))
              << "effect " << effect << " frame " << k << " at " << x << "," << y;
        }
    }
  }
}

}  // namespace
