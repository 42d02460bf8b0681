// Band tables of the unfold, line, sweep and download effects (23..64).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <vector>

#include "trans/UnfoldBands.h"

namespace trans {

// Readable failures for band comparisons.
void PrintTo(const UnfoldBand& b, std::ostream* os) {
  *os << "(" << b.X << ", " << b.Y << "; " << b.SizeX << ", " << b.SizeY << "; " << b.StepX << ", "
      << b.StepY << "; " << b.Steps << ")";
}

namespace {

std::vector<UnfoldBand> Bands(int effect, int w, int h, int s) {
  return UnfoldBands(effect - 22, w, h, s);
}

TEST(UnfoldBands, BandCountOfEveryEffect) {
  // Effect ranges and how many bands each effect of the range moves.
  struct Range {
    int first, last;
    size_t bands;
  };
  const Range ranges[] = {{23, 26, 1}, {27, 32, 2},  {33, 34, 4}, {35, 38, 10},
                          {39, 40, 2}, {41, 42, 20}, {43, 46, 2}, {47, 56, 32},
                          {57, 60, 4}, {61, 62, 10}, {63, 64, 4}};
  for (const Range& r : ranges) {
    for (int effect = r.first; effect <= r.last; ++effect) {
      for (auto [w, h, s] : {std::tuple{800, 600, 200}, std::tuple{119, 95, 32}}) {
        EXPECT_EQ(Bands(effect, w, h, s).size(), r.bands) << "effect " << effect << " " << w;
      }
    }
  }
}

TEST(UnfoldBands, IndicesOutsideTheFamilyGiveNoBands) {
  for (int index : {-1, 0, 43, 100}) EXPECT_TRUE(UnfoldBands(index, 800, 600, 200).empty());
}

// Whole bands worked out by hand from the effects' geometry.
struct BandCase {
  const char* what;
  int effect, w, h, s;
  size_t band;  // position in the effect's band list
  UnfoldBand expected;
  friend void PrintTo(const BandCase& c, std::ostream* os) { *os << c.what; }
};

class UnfoldBandCases : public ::testing::TestWithParam<BandCase> {};

TEST_P(UnfoldBandCases, BandIsAsWorkedOut) {
  const BandCase& c = GetParam();
  const auto bands = Bands(c.effect, c.w, c.h, c.s);
  ASSERT_LT(c.band, bands.size()) << c.what;
  EXPECT_EQ(bands[c.band], c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, UnfoldBandCases,
    ::testing::Values(
        BandCase{"27 vertical arm", 27, 800, 600, 200, 0, {0, -600, 4, 600, 4, 3, 200}},
        BandCase{"27 horizontal arm", 27, 800, 600, 200, 1, {-800, 0, 804, 3, 4, 3, 200}},
        BandCase{"24 returns one step past the edge",
                 24,
                 800,
                 600,
                 200,
                 0,
                 {800, 0, -4, 600, -4, 0, 201}},
        // Round(-47.5) is -48: ties go to even.
        BandCase{"36 second column on a preview",
                 36,
                 119,
                 95,
                 32,
                 1,
                 {12, -48, 12, 3, 0, 95.0 / 32, 48}},
        BandCase{"41 first left band", 41, 800, 600, 200, 0, {0, 0, 5, 60, 4, 0, 200}},
        BandCase{"41 right band a=1 lies below the frame",
                 41,
                 800,
                 600,
                 200,
                 10,
                 {800, 600, -5, 60, -4, 0, 200}},
        BandCase{"41 last left band", 41, 800, 600, 200, 9, {-1800, 540, 5, 60, 4, 0, 470}},
        BandCase{"42 last top band", 42, 800, 600, 200, 9, {720, -1350, 80, 4, 0, 3, 470}},
        // 800 steps on 600 rows are capped at 300 (two rows a step).
        BandCase{"44 capped step count", 44, 800, 600, 800, 0, {0, 0, 800, 1, 0, 2, 300}},
        BandCase{"44 second band", 44, 800, 600, 800, 1, {0, 600, 800, -1, 0, -2, 300}},
        BandCase{"45 return band", 45, 800, 600, 200, 1, {1600, 0, -3, 600, -4, 0, 400}},
        BandCase{"47 first row", 47, 800, 600, 200, 0, {0, 0, 4, 19, 4, 0, 200}},
        BandCase{"47 row 32 starts a frame out, clamped later",
                 47,
                 800,
                 600,
                 200,
                 31,
                 {-800, 589, 4, 19, 4, 0, 400}},
        BandCase{"53 even column", 53, 800, 600, 200, 1, {25, 1200, 25, -3, 0, -3, 401}},
        BandCase{"57 horizontal first pass one pixel inside",
                 57,
                 119,
                 95,
                 32,
                 1,
                 {0, 94, 119, -2, 0, -95.0 / 32, 32}},
        BandCase{
            "57 horizontal return band", 57, 119, 95, 32, 2, {0, -96, 119, 3, 0, 95.0 / 32, 64}},
        BandCase{"59 vertical first pass one pixel inside",
                 59,
                 800,
                 600,
                 200,
                 0,
                 {799, 0, -2, 600, -4, 0, 200}},
        BandCase{"61 third column", 61, 800, 600, 200, 2, {160, -1200, 80, 10, 0, 600.0 / 66, 198}},
        BandCase{"62 second row", 62, 800, 600, 200, 1, {1600, 60, -13, 60, -800.0 / 66, 0, 133}},
        BandCase{"63 pass 1", 63, 800, 600, 200, 0, {0, 0, 4, 600, 16, 0, 50}},
        BandCase{"63 pass 2", 63, 800, 600, 200, 1, {-796, 0, 4, 600, 16, 0, 100}},
        BandCase{"63 pass 3", 63, 800, 600, 200, 2, {-1592, 0, 4, 600, 16, 0, 150}},
        BandCase{"63 pass 4", 63, 800, 600, 200, 3, {-2388, 0, 4, 600, 16, 0, 200}},
        // K comes from the height in both download effects.
        BandCase{"64 pass 2", 64, 800, 600, 200, 1, {0, -597, 800, 3, 0, 12, 100}}));

TEST(UnfoldBands, ColumnsOfEffect35OnAPreviewRoundHalvesToEven) {
  const auto bands = Bands(35, 119, 95, 32);
  const int expected_x[] = {0, 12, 24, 36, 48, 60, 71, 83, 95, 107};
  ASSERT_EQ(bands.size(), 10u);
  for (size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(bands[k].X, expected_x[k]) << "column " << k + 1;
    EXPECT_EQ(bands[k].SizeX, 12);
    // Odd columns run downward from the top, even ones upward from the bottom.
    EXPECT_EQ(bands[k].Y, k % 2 == 0 ? 0 : 95);
    EXPECT_EQ(bands[k].Steps, k % 2 == 0 ? 32 : 33);
  }
}

TEST(UnfoldBands, SweepColumnsEndOneAfterAnother) {
  struct Case {
    int steps;
    std::vector<int> ends;
  };
  const Case cases[] = {
      {200, {66, 133, 198, 265, 330, 397, 462, 529, 594, 661}},  // T = 66
      {8, {4, 9, 12, 17, 20, 25, 28, 33, 36, 41}},               // T = max(4, 2)
      {1, {4, 9, 12, 17, 20, 25, 28, 33, 36, 41}},
  };
  for (const Case& c : cases) {
    for (int effect : {61, 62}) {
      const auto bands = Bands(effect, 800, 600, c.steps);
      ASSERT_EQ(bands.size(), 10u);
      for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(bands[k].Steps, c.ends[k]) << effect << " S=" << c.steps << " band " << k;
    }
  }
}

TEST(UnfoldBands, OwnStepCounts) {
  struct Case {
    int w, h, s;
    int lines_w, lines_h, sweep, download;
  };
  const Case cases[] = {
      {800, 600, 200, 200, 200, 66, 50},
      {800, 600, 800, 400, 300, 266, 150},  // capped by half the frame / a quarter of H
      {119, 95, 32, 32, 32, 10, 8},
      {1920, 1080, 480, 480, 480, 160, 120},
      {2000, 40, 480, 480, 20, 160, 10},  // the download cap uses H also for 63
      // Too few steps or pixels would leave a count of 0 and a division by it.
      {800, 600, 3, 3, 3, 4, 1},
      {1, 1, 200, 1, 1, 66, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnfoldLinesWidthSteps(c.w, c.s), c.lines_w) << c.w << "x" << c.h << " " << c.s;
    EXPECT_EQ(UnfoldLinesHeightSteps(c.h, c.s), c.lines_h) << c.w << "x" << c.h << " " << c.s;
    EXPECT_EQ(UnfoldSweepSteps(c.s), c.sweep) << c.s;
    EXPECT_EQ(UnfoldDownloadSteps(c.h, c.s), c.download) << c.w << "x" << c.h << " " << c.s;
  }
}

TEST(UnfoldBands, TinyFramesAndStepCountsGiveFiniteBandsThatPlay) {
  // Every band must move by a finite amount and play at least one step, whatever the
  // frame size or step count the caller hands over.
  for (int w : {0, 1, 2, 3, 7}) {
    for (int h : {0, 1, 2, 3, 5}) {
      for (int s : {-5, 0, 1, 2, 3}) {
        for (int effect = 23; effect <= 64; ++effect) {
          for (const UnfoldBand& b : Bands(effect, w, h, s)) {
            EXPECT_TRUE(std::isfinite(b.StepX) && std::isfinite(b.StepY))
                << effect << " " << w << "x" << h << " S=" << s;
            EXPECT_GE(b.Steps, 1) << effect << " " << w << "x" << h << " S=" << s;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace trans

namespace trans {
namespace {

TEST(RectMinus, PiecesCoverExactlyWhatLiesOutsideTheOtherRectangle) {
  struct Case {
    const char* what;
    gfx::Rect a, b;
    int pieces;
  };
  const Case cases[] = {
      {"disjoint", {0, 0, 10, 10}, {20, 0, 30, 10}, 1},
      {"touching edges share no pixel", {0, 0, 10, 10}, {10, 0, 20, 10}, 1},
      {"covered", {2, 2, 8, 8}, {0, 0, 10, 10}, 0},
      {"moved right", {4, 0, 14, 10}, {0, 0, 10, 10}, 1},
      {"moved diagonally leaves an L", {2, 1, 12, 11}, {0, 0, 10, 10}, 2},
      {"other inside leaves a frame", {0, 0, 10, 10}, {3, 3, 6, 6}, 4},
      {"empty", {5, 5, 5, 9}, {0, 0, 10, 10}, 0},
      {"nothing painted yet", {1, 2, 3, 4}, {}, 1},
  };
  for (const Case& c : cases) {
    const RectPieces out = RectMinus(c.a, c.b);
    EXPECT_EQ(out.Count, c.pieces) << c.what;
    // Pixel by pixel over a window around both: each pixel of a outside b is in exactly
    // one piece, nothing else is in any.
    for (int y = -1; y < 32; ++y) {
      for (int x = -1; x < 32; ++x) {
        auto in = [x, y](const gfx::Rect& r) {
          return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        };
        int hits = 0;
        for (int p = 0; p < out.Count; ++p) hits += in(out.Piece[p]);
        EXPECT_EQ(hits, in(c.a) && !in(c.b) ? 1 : 0) << c.what << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace trans
