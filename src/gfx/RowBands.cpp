#include "gfx/RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace gfx {

namespace {

// Below this a frame's loop is over before a helper has woken up (about 128 K pixels, a
// 1080p frame is 2 M).
constexpr size_t kDefaultMinBandPixels = size_t{1} << 17;

int DefaultBands() {
  if (const char* env = std::getenv("SLIDESAVER_ROW_BANDS")) {
    const int n = std::atoi(env);
    if (n >= 1) return std::min(n, kMaxRowBands);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 1, kMaxRowBands);
}

std::atomic<int>& BandSetting() {
  static std::atomic<int> bands{DefaultBands()};
  return bands;
}

std::atomic<size_t>& MinPixelsSetting() {
  static std::atomic<size_t> pixels{kDefaultMinBandPixels};
  return pixels;
}

// Set on a thread while it runs a band: a loop inside a band stays on that thread.
thread_local bool in_band = false;

// Pieces per band: a helper that the scheduler wakes late still finds work, and the
// caller never waits long for a piece that has barely begun.
constexpr int kPiecesPerBand = 4;

int PieceStart(int rows, int pieces, int piece) {
  return static_cast<int>(static_cast<int64_t>(rows) * piece / pieces);
}

// The caller and the helpers take pieces of the rows from one counter until none is left;
// the caller then waits for the pieces still running elsewhere. A helper that has not
// woken by then simply finds nothing left, so a busy machine never makes a split slower
// than the caller alone would be. Everything a split hands over (the job, its rows, the
// pieces' results) goes through mutex_, so the pieces' pixels are ordered with it too.
class RowBandPool {
 public:
  ~RowBandPool() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
  }

  // False when another thread is splitting right now (the caller then runs alone).
  bool TryRun(int rows, int bands, const std::function<void(int, int)>& fn) {
    std::unique_lock<std::mutex> in_use(use_, std::try_to_lock);
    if (!in_use.owns_lock()) return false;
    // Only this thread (holding use_) starts helpers, so helpers_ needs no other lock.
    try {
      while (static_cast<int>(helpers_.size()) < bands - 1)
        helpers_.emplace_back([this] { HelperLoop(); });
    } catch (...) {
      // No thread to be had: the helpers there are still share the work.
      if (helpers_.empty()) return false;
    }
    std::unique_lock<std::mutex> hold(mutex_);
    job_ = &fn;
    rows_ = rows;
    pieces_ = std::min(rows, bands * kPiecesPerBand);
    next_ = 0;
    running_ = 0;
    error_ = nullptr;
    ++generation_;
    wake_.notify_all();
    in_band = true;
    RunPieces(hold);
    in_band = false;
    done_.wait(hold, [this] { return running_ == 0; });
    job_ = nullptr;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return true;
  }

 private:
  // With mutex_ held (through hold): runs pieces until none is left.
  void RunPieces(std::unique_lock<std::mutex>& hold) {
    while (next_ < pieces_) {
      const int piece = next_++;
      ++running_;
      const std::function<void(int, int)>* job = job_;
      const int first = PieceStart(rows_, pieces_, piece);
      const int end = PieceStart(rows_, pieces_, piece + 1);
      hold.unlock();
      std::exception_ptr error;
      try {
        (*job)(first, end);
      } catch (...) {
        error = std::current_exception();
      }
      hold.lock();
      if (error) {
        if (!error_) error_ = error;
        next_ = pieces_;  // the frame is lost anyway: start no more pieces
      }
      if (--running_ == 0 && next_ >= pieces_) done_.notify_all();
    }
  }

  void HelperLoop() {
    in_band = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      RunPieces(hold);
    }
  }

  std::mutex use_;  // held by the thread whose split runs
  std::vector<std::thread> helpers_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The running split, guarded by mutex_.
  const std::function<void(int, int)>* job_ = nullptr;
  int rows_ = 0;
  int pieces_ = 0;
  int next_ = 0;
  int running_ = 0;
  std::exception_ptr error_;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

RowBandPool& Pool() {
  static RowBandPool pool;
  return pool;
}

}  // namespace

void ForEachRowBand(int rows, size_t pixels_per_row, const std::function<void(int, int)>& fn) {
  if (rows <= 0) return;
  const int bands = std::min(RowBands(), rows);
  const bool split =
      bands > 1 && !in_band && static_cast<size_t>(rows) * pixels_per_row >= MinBandPixels();
  if (split && Pool().TryRun(rows, bands, fn)) return;
  fn(0, rows);
}

int RowBands() { return BandSetting().load(std::memory_order_relaxed); }
void SetRowBands(int bands) {
  BandSetting().store(std::clamp(bands, 1, kMaxRowBands), std::memory_order_relaxed);
}

size_t MinBandPixels() { return MinPixelsSetting().load(std::memory_order_relaxed); }
void SetMinBandPixels(size_t pixels) {
  MinPixelsSetting().store(pixels, std::memory_order_relaxed);
}

}  // namespace gfx
