#include "gfx/Region.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

// Rows of '#' (in) and '.' (out) over [0, w) x [0, h): a readable picture of a region.
std::string Picture(const Region& r, int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += r.Contains(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The canonical banded form: bands in order, spans in a band sorted and apart, no band
// equal to and touching the one above, extents the exact bounding box.
void ExpectCanonical(const Region& r) {
  const auto& rects = r.Rects();
  Rect box{};
  const Rect* prev_band = nullptr;
  size_t prev_count = 0;
  for (size_t i = 0; i < rects.size();) {
    size_t j = i;
    while (j < rects.size() && rects[j].Top == rects[i].Top) {
      ASSERT_FALSE(rects[j].IsEmpty());
      ASSERT_EQ(rects[j].Bottom, rects[i].Bottom);
      if (j > i) {
        ASSERT_LT(rects[j - 1].Right, rects[j].Left) << "spans touch or overlap";
      }
      ++j;
    }
    if (prev_band) {
      ASSERT_LE(prev_band->Bottom, rects[i].Top);
      bool same = prev_count == j - i && prev_band->Bottom == rects[i].Top;
      for (size_t k = 0; same && k < prev_count; ++k)
        same = prev_band[k].Left == rects[i + k].Left && prev_band[k].Right == rects[i + k].Right;
      ASSERT_FALSE(same) << "bands not merged at y " << rects[i].Top;
    }
    for (size_t k = i; k < j; ++k) {
      box = box.IsEmpty()
                ? rects[k]
                : Rect{std::min(box.Left, rects[k].Left), std::min(box.Top, rects[k].Top),
                       std::max(box.Right, rects[k].Right), std::max(box.Bottom, rects[k].Bottom)};
    }
    prev_band = &rects[i];
    prev_count = j - i;
    i = j;
  }
  EXPECT_EQ(r.BoundingBox(), box);
}

TEST(Region, RectanglesPutEdgesInOrderAndEmptyHasEmptyBox) {
  EXPECT_EQ(Region::FromRect(Rect{3, 4, 1, 2}), Region::FromRect(Rect{1, 2, 3, 4}));
  EXPECT_EQ(Region::FromRect(Rect{1, 2, 3, 4}).BoundingBox(), (Rect{1, 2, 3, 4}));
  const Region empty = Region::FromRect(Rect{5, 5, 5, 9});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.BoundingBox(), Rect{});
  EXPECT_EQ(Region().BoundingBox(), Rect{});
  EXPECT_TRUE(Region::Combine(Region::FromRect(Rect{0, 0, 2, 2}),
                              Region::FromRect(Rect{2, 0, 4, 2}), RegionOp::kAnd)
                  .IsEmpty());
}

TEST(Region, TriangleHoldsPixelsWhoseCornerIsInside) {
  const Region t = Region::FromPolygon({{0, 0}, {0, 6}, {8, 0}, {0, 0}});
  EXPECT_EQ(Picture(t, 9, 7),
            "########.\n"
            "#######..\n"
            "######...\n"
            "####.....\n"
            "###......\n"
            "##.......\n"
            ".........\n");
  EXPECT_EQ(t.BoundingBox(), (Rect{0, 0, 8, 6}));
  ExpectCanonical(t);
  // The order of the points and the repeated closing point change nothing.
  EXPECT_EQ(Region::FromPolygon({{8, 0}, {0, 6}, {0, 0}}), t);
}

TEST(Region, TrianglesSharingAnEdgeTileWithoutGapOrOverlap) {
  for (const auto& [w, h] : {std::pair{4, 4}, {7, 3}, {5, 11}}) {
    const Region upper = Region::FromPolygon({{0, 0}, {w, 0}, {w, h}});
    const Region lower = Region::FromPolygon({{0, 0}, {w, h}, {0, h}});
    EXPECT_TRUE(Region::Combine(upper, lower, RegionOp::kAnd).IsEmpty()) << w << "x" << h;
    EXPECT_EQ(Region::Combine(upper, lower, RegionOp::kOr), Region::FromRect(Rect{0, 0, w, h}))
        << w << "x" << h;
  }
}

TEST(Region, PolygonUsesWindingFill) {
  // A five-pointed star drawn in one stroke: its centre is wound twice, still inside.
  const Region star = Region::FromPolygon({{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}});
  EXPECT_TRUE(star.Contains(5, 5));
  EXPECT_TRUE(star.Contains(1, 4));
  EXPECT_FALSE(star.Contains(1, 8));
  ExpectCanonical(star);
  // Degenerate outlines hold nothing.
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {5, 0}}).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {5, 5}, {10, 10}}).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon({}).IsEmpty());
}

TEST(Region, EllipsesLeaveOutRightColumnAndBottomRow) {
  EXPECT_EQ(Picture(Region::FromEllipse(0, 0, 5, 5), 5, 5),
            ".##..\n"
            "####.\n"
            "####.\n"
            ".##..\n"
            ".....\n");
  const Region e = Region::FromEllipse(2, 1, 23, 12);
  EXPECT_EQ(e.BoundingBox(), (Rect{2, 1, 22, 11}));
  ExpectCanonical(e);
  // Symmetric left-right and top-bottom within its box.
  for (int y = 1; y < 11; ++y)
    for (int x = 2; x < 22; ++x) {
      EXPECT_EQ(e.Contains(x, y), e.Contains(23 - x, y)) << x << "," << y;
      EXPECT_EQ(e.Contains(x, y), e.Contains(x, 11 - y)) << x << "," << y;
    }
}

TEST(Region, RoundRectCornersAndSmallSizes) {
  EXPECT_EQ(Picture(Region::FromRoundRect(0, 0, 7, 6, 4, 4), 7, 6),
            ".####..\n"
            "######.\n"
            "######.\n"
            "######.\n"
            ".####..\n"
            ".......\n");
  // A corner ellipse larger than the rectangle makes it the inscribed ellipse.
  EXPECT_EQ(Region::FromRoundRect(3, 2, 40, 17, 800, 600), Region::FromEllipse(3, 2, 40, 17));
  EXPECT_EQ(Region::FromRoundRect(40, 17, 3, 2, -800, 600), Region::FromEllipse(3, 2, 40, 17));
  // Under two pixels the shape is the reduced rectangle; a zero-sized one keeps one pixel
  // just above and left of its corner, as the shrinking ellipse effects expect.
  EXPECT_EQ(Region::FromRoundRect(0, 0, 3, 5, 9, 9), Region::FromRect(Rect{0, 0, 2, 4}));
  EXPECT_EQ(Region::FromEllipse(4, 4, 4, 4), Region::FromRect(Rect{3, 3, 4, 4}));
  EXPECT_TRUE(Region::FromEllipse(4, 4, 5, 5).IsEmpty());
}

Region RandomShape(std::mt19937& rng) {
  std::uniform_int_distribution<int> c(-4, 24), kind(0, 3);
  const int l = c(rng), t = c(rng), r = c(rng), b = c(rng);
  switch (kind(rng)) {
    case 0:
      return Region::FromRect(Rect{l, t, r, b});
    case 1:
      return Region::FromEllipse(l, t, r, b);
    case 2:
      return Region::FromRoundRect(l, t, r, b, c(rng), c(rng));
    default:
      return Region::FromPolygon({{l, t}, {r, b}, {c(rng), c(rng)}, {c(rng), c(rng)}});
  }
}

// Every operation agrees pixel by pixel with its truth table, results are canonical, and
// the areas add up. Seeded: a failure names the case to rerun.
TEST(Region, CombineMatchesTruthTableOnRandomShapes) {
  std::mt19937 rng(20261215);
  const struct {
    RegionOp op;
    bool (*truth)(bool, bool);
  } ops[] = {
      {RegionOp::kAnd, [](bool a, bool b) { return a && b; }},
      {RegionOp::kOr, [](bool a, bool b) { return a || b; }},
      {RegionOp::kXor, [](bool a, bool b) { return a != b; }},
      {RegionOp::kDiff, [](bool a, bool b) { return a && !b; }},
      {RegionOp::kCopy, [](bool a, bool) { return a; }},
  };
  for (int n = 0; n < 300; ++n) {
    Region a = RandomShape(rng), b = RandomShape(rng);
    if (n % 3 == 0) a = Region::Combine(a, RandomShape(rng), RegionOp::kXor);  // many bands
    Region results[5];
    for (int k = 0; k < 5; ++k) {
      results[k] = Region::Combine(a, b, ops[k].op);
      ExpectCanonical(results[k]);
      for (int y = -5; y < 26; ++y)
        for (int x = -5; x < 26; ++x)
          ASSERT_EQ(results[k].Contains(x, y), ops[k].truth(a.Contains(x, y), b.Contains(x, y)))
              << "case " << n << " op " << k << " at " << x << "," << y;
      // In place, also with a region combined with itself.
      Region in_place = a;
      EXPECT_EQ(in_place.CombineWith(b, ops[k].op), results[k]) << "case " << n << " op " << k;
      Region self = a;
      self.CombineWith(self, ops[k].op);
      EXPECT_EQ(self, Region::Combine(a, a, ops[k].op)) << "case " << n << " op " << k;
      EXPECT_EQ(self.BoundingBox(), Region::Combine(a, a, ops[k].op).BoundingBox());
    }
    const Region& and_ = results[0];
    const Region& or_ = results[1];
    EXPECT_EQ(or_.Area(), a.Area() + b.Area() - and_.Area()) << "case " << n;
    EXPECT_EQ(results[2], Region::Combine(or_, and_, RegionOp::kDiff)) << "case " << n;
    EXPECT_EQ(results[3].Area(), a.Area() - and_.Area()) << "case " << n;
  }
}

TEST(Region, CopyClippedCopiesOnlyInsideRegionAndBitmaps) {
  const Bitmap32 src = testing::NumberedBitmap(6, 6);
  Bitmap32 dst(5, 5);
  dst.Clear(1u);
  const Region clip = Region::Combine(Region::FromPolygon({{0, 0}, {0, 6}, {8, 0}}),
                                      Region::FromRect(Rect{3, 3, 9, 9}), RegionOp::kOr);
  CopyClipped(dst, src, clip);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), clip.Contains(x, y) ? src.GetPixel(x, y) : 1u) << x << "," << y;
  Bitmap32 small(2, 2);
  CopyClipped(small, src, Region::FromRect(Rect{-9, -9, 99, 99}));
  EXPECT_EQ(small.GetPixel(1, 1), src.GetPixel(1, 1));
}

}  // namespace
}  // namespace gfx
