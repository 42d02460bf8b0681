#include "gfx/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/WindowSurface.h"

namespace gfx {
namespace {

// Restores the pool's settings whatever a test does with them; splits even one row.
class RowBandsTest : public ::testing::Test {
 protected:
  RowBandsTest() { SetMinBandPixels(0); }
  ~RowBandsTest() override {
    SetRowBands(saved_bands_);
    SetMinBandPixels(saved_min_);
  }
  const int saved_bands_ = RowBands();
  const size_t saved_min_ = MinBandPixels();
};

TEST_F(RowBandsTest, EveryRowRunsOnceAndEachBandOnItsOwnThread) {
  const struct {
    int rows, bands;
  } kCases[] = {{1, 2}, {2, 2}, {3, 2}, {5, 3}, {7, 4}, {3, 4}, {1000, 3}, {6, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << c.bands << " bands");
    SetRowBands(c.bands);
    std::vector<int> runs(c.rows, 0);
    std::mutex lock;
    std::set<std::thread::id> threads;
    int calls = 0;
    ForEachRowBand(c.rows, 1, [&](int first, int end) {
      ASSERT_LT(first, end);
      for (int y = first; y < end; ++y) ++runs[y];  // bands never share a row
      std::lock_guard<std::mutex> hold(lock);
      threads.insert(std::this_thread::get_id());
      ++calls;
    });
    for (int y = 0; y < c.rows; ++y) ASSERT_EQ(runs[y], 1) << "row " << y;
    const int expected_bands = std::min(c.rows, c.bands);
    EXPECT_EQ(calls, expected_bands);
    EXPECT_EQ(static_cast<int>(threads.size()), expected_bands);
  }
}

TEST_F(RowBandsTest, SmallWorkStaysOnTheCallerInOnePiece) {
  SetRowBands(2);
  SetMinBandPixels(1000);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::pair<int, int>> calls;
  ForEachRowBand(10, 99, [&](int first, int end) {  // 990 pixels
    EXPECT_EQ(std::this_thread::get_id(), caller);
    calls.emplace_back(first, end);
  });
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 10}}));
}

// A band that fails must not leave the others running on a frame that is going away.
TEST_F(RowBandsTest, AFailingBandIsReportedAfterEveryBandHasFinished) {
  SetRowBands(3);
  for (const int failing : {0, 1, 2}) {
    std::atomic<int> finished{0};
    EXPECT_THROW(ForEachRowBand(9, 1,
                                [&](int first, int) {
                                  if (first / 3 == failing) throw std::runtime_error("band");
                                  finished.fetch_add(1);
                                }),
                 std::runtime_error)
        << failing;
    EXPECT_EQ(finished.load(), 2) << failing;
  }
  // The pool still works afterwards.
  std::atomic<int> rows{0};
  ForEachRowBand(9, 1, [&](int first, int end) { rows.fetch_add(end - first); });
  EXPECT_EQ(rows.load(), 9);
}

// A split inside a band, and splits from two threads at once (the worker's blend while the
// main thread stretches a slide), run without waiting on each other.
TEST_F(RowBandsTest, NestedAndConcurrentSplitsCoverEveryRow) {
  SetRowBands(2);
  std::atomic<int> inner_rows{0};
  ForEachRowBand(4, 1, [&](int, int) {
    ForEachRowBand(6, 1, [&](int first, int end) { inner_rows.fetch_add(end - first); });
  });
  EXPECT_EQ(inner_rows.load(), 12);

  auto many_splits = [](std::atomic<long>& total) {
    for (int i = 0; i < 200; ++i)
      ForEachRowBand(37, 1, [&](int first, int end) { total.fetch_add(end - first); });
  };
  std::atomic<long> a{0}, b{0};
  std::thread other([&] { many_splits(a); });
  many_splits(b);
  other.join();
  EXPECT_EQ(a.load(), 200 * 37);
  EXPECT_EQ(b.load(), 200 * 37);
}

Bitmap32 Noise(int w, int h, uint32_t seed) {
  Bitmap32 b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, rng());
  return b;
}

// The split kernels give the one-thread picture bit for bit: odd sizes, one-pixel rows and
// columns, sizes the band count does not divide, every draw path of the stretch, partly
// off the target.
TEST_F(RowBandsTest, BandedStretchesAndCopiesEqualOneThread) {
  const struct {
    const char* what;
    int src_w, src_h, dst_w, dst_h;
    Rect dst_rect, src_rect;
  } kCases[] = {
      {"1xN grown", 1, 9, 5, 23, {0, 0, 5, 23}, {0, 0, 1, 9}},
      {"Nx1 grown", 9, 1, 23, 5, {0, 0, 23, 5}, {0, 0, 9, 1}},
      {"to one row", 13, 11, 7, 1, {0, 0, 7, 1}, {0, 0, 13, 11}},
      {"to one column", 13, 11, 1, 7, {0, 0, 1, 7}, {0, 0, 13, 11}},
      {"odd shrink", 31, 29, 17, 13, {0, 0, 17, 13}, {0, 0, 31, 29}},
      {"whole factor", 7, 5, 21, 15, {0, 0, 21, 15}, {0, 0, 7, 5}},
      {"part off the target", 11, 7, 19, 17, {-3, 4, 22, 31}, {1, 1, 10, 6}},
      {"unscaled", 19, 17, 19, 17, {0, 0, 19, 17}, {0, 0, 19, 17}},
  };
  const Bitmap32 src = Noise(64, 64, 1);
  for (const auto& c : kCases) {
    const Bitmap32 source = [&] {
      Bitmap32 s(c.src_w, c.src_h);
      s.CopyRect(0, 0, s.BoundsRect(), src);
      return s;
    }();
    const Bitmap32 target = Noise(c.dst_w, c.dst_h, 2);
    for (const bool linear : {false, true}) {
      for (const int path : {0, 1, 2, 3}) {  // copy, opaque copy, blend, window surface
        SCOPED_TRACE(::testing::Message()
                     << c.what << (linear ? ", linear" : ", nearest") << ", path " << path);
        const StretchFilter filter = linear ? StretchFilter::kLinear : StretchFilter::kNearest;
        auto draw = [&](int bands) {
          SetRowBands(bands);
          Bitmap32 out = target;
          Bitmap32 s = source;
          s.SetFilter(filter);
          if (path == 0) out.StretchCopy(c.dst_rect, c.src_rect, s, filter);
          if (path == 1) out.StretchCopyOpaque(c.dst_rect, c.src_rect, s, filter);
          if (path == 2) {
            s.SetDrawMode(DrawMode::kBlend);
            s.SetMasterAlpha(173);
            out.DrawStretched(c.dst_rect, c.src_rect, s);
          }
          if (path == 3) CopyToWindowSurface(out, c.dst_rect, s, c.src_rect);
          return out;
        };
        const Bitmap32 one = draw(1);
        for (const int bands : {2, 3, 4}) {
          const Bitmap32 banded = draw(bands);
          for (int y = 0; y < c.dst_h; ++y)
            for (int x = 0; x < c.dst_w; ++x)
              ASSERT_EQ(banded.GetPixel(x, y), one.GetPixel(x, y))
                  << bands << " bands, pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gfx
