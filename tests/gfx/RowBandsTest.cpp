#include "gfx/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/BitmapFixtures.h"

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

TEST_F(RowBandsTest, EveryRowRunsOnceInPiecesOfWholeRows) {
  const struct {
    int rows, bands;
  } kCases[] = {{1, 2}, {2, 2}, {3, 2}, {5, 3}, {7, 4}, {3, 4}, {1000, 3}, {6, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << c.bands << " bands");
    SetRowBands(c.bands);
    std::vector<std::atomic<int>> runs(c.rows);
    ForEachRowBand(c.rows, 1, [&](int first, int end) {
      ASSERT_LT(first, end);
      for (int y = first; y < end; ++y) runs[y].fetch_add(1);
    });
    for (int y = 0; y < c.rows; ++y) ASSERT_EQ(runs[y].load(), 1) << "row " << y;
  }
}

// The helpers do take pieces: the caller's first piece holds on until another thread has
// run one (it would wait for ever, bounded here, if nobody else worked).
TEST_F(RowBandsTest, HelpersTakePiecesWhileTheCallerIsBusy) {
  SetRowBands(2);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex lock;
  std::condition_variable helped;
  int helper_pieces = 0;
  bool caller_waited = false;
  ForEachRowBand(64, 1, [&](int, int) {
    std::unique_lock<std::mutex> hold(lock);
    if (std::this_thread::get_id() != caller) {
      ++helper_pieces;
      helped.notify_all();
    } else if (!caller_waited) {
      caller_waited = true;
      helped.wait_for(hold, std::chrono::seconds(20), [&] { return helper_pieces > 0; });
    }
  });
  EXPECT_GT(helper_pieces, 0);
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

// A piece that fails must not leave others running on a frame that is going away.
TEST_F(RowBandsTest, AFailingPieceIsReportedOnceNoPieceRunsAnyMore) {
  SetRowBands(3);
  for (const int failing_row : {0, 5, 8}) {
    std::atomic<int> running{0};
    EXPECT_THROW(ForEachRowBand(9, 1,
                                [&](int first, int end) {
                                  if (first <= failing_row && failing_row < end)
                                    throw std::runtime_error("piece");
                                  running.fetch_add(1);
                                  std::vector<int> work(100000, first);  // a piece's rows
                                  for (int& v : work) v += end;
                                  running.fetch_sub(work[0] == first + end ? 1 : 0);
                                }),
                 std::runtime_error)
        << failing_row;
    EXPECT_EQ(running.load(), 0) << failing_row;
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
  std::atomic<int> outer_pieces{0}, inner_rows{0};
  ForEachRowBand(4, 1, [&](int, int) {
    outer_pieces.fetch_add(1);
    ForEachRowBand(6, 1, [&](int first, int end) { inner_rows.fetch_add(end - first); });
  });
  EXPECT_GT(outer_pieces.load(), 1);
  EXPECT_EQ(inner_rows.load(), outer_pieces.load() * 6);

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
      for (const int path : {0, 1, 2}) {  // copy, opaque copy, blend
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
          return out;
        };
        gfx::testing::ExpectSameInEveryBandCount(draw);
      }
    }
  }
}

}  // namespace
}  // namespace gfx
