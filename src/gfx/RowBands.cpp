#include "gfx/RowBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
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

int BandStart(int rows, int bands, int band) {
  return static_cast<int>(static_cast<int64_t>(rows) * band / bands);
}

// The helpers wait on a condition variable for the next split; the caller runs band 0 and
// then waits for the others. Everything a split hands over (the job, its rows, the
// helpers' results) goes through mutex_, so the bands' pixels are ordered with it too.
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
      while (static_cast<int>(helpers_.size()) < bands - 1) {
        const int band = static_cast<int>(helpers_.size()) + 1;
        helpers_.emplace_back([this, band] { HelperLoop(band); });
      }
    } catch (...) {
      // No thread to be had: the bands that have one still split the work.
      bands = static_cast<int>(helpers_.size()) + 1;
      if (bands < 2) return false;
    }
    {
      std::lock_guard<std::mutex> hold(mutex_);
      job_ = &fn;
      rows_ = rows;
      bands_ = bands;
      pending_ = bands - 1;
      for (std::exception_ptr& e : errors_) e = nullptr;
      ++generation_;
    }
    wake_.notify_all();

    std::exception_ptr mine;
    in_band = true;
    try {
      fn(0, BandStart(rows, bands, 1));
    } catch (...) {
      mine = std::current_exception();
    }
    in_band = false;

    std::exception_ptr theirs;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      done_.wait(hold, [this] { return pending_ == 0; });
      job_ = nullptr;
      for (const std::exception_ptr& e : errors_)
        if (e && !theirs) theirs = e;
    }
    if (mine) std::rethrow_exception(mine);
    if (theirs) std::rethrow_exception(theirs);
    return true;
  }

 private:
  void HelperLoop(int band) {
    in_band = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (band >= bands_) continue;  // this split has fewer bands
      const std::function<void(int, int)>* job = job_;
      const int first = BandStart(rows_, bands_, band);
      const int end = BandStart(rows_, bands_, band + 1);
      hold.unlock();
      std::exception_ptr error;
      try {
        if (first < end) (*job)(first, end);
      } catch (...) {
        error = std::current_exception();
      }
      hold.lock();
      errors_[band] = error;
      if (--pending_ == 0) done_.notify_one();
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
  int bands_ = 1;
  int pending_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::array<std::exception_ptr, kMaxRowBands> errors_{};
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
