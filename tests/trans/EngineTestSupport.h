#pragma once

// A stand-in for the main thread's event loop: the worker's synchronised calls wait in a
// queue until the test thread pumps it, as they wait for the window's message loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gfx/Canvas.h"
#include "gfx/RecordingCanvas.h"
#include "trans/Synchronizer.h"

namespace engine_test {

class QueueSynchronizer : public trans::Synchronizer {
 public:
  void Run(const std::function<void()>& fn) override {
    std::unique_lock lock(mutex_);
    bool done = false;
    std::exception_ptr error;
    calls_.push_back([&] {
      try {
        fn();
      } catch (...) {
        error = std::current_exception();
      }
      done = true;
    });
    waiting_.notify_all();
    cv_.wait(lock, [&] { return done; });
    if (error) std::rethrow_exception(error);
  }
  void Post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  bool RunPendingUntil(const std::function<bool()>& done, Deadline deadline) override {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!WaitUntil(
              waiting_, lock, [&] { return !calls_.empty() || done(); }, deadline))
        return false;
      if (calls_.empty()) return true;
      RunCalls();
    }
  }
  void Notify() override {
    { std::lock_guard lock(mutex_); }
    waiting_.notify_all();
  }
  void RunPending() {
    std::lock_guard lock(mutex_);
    RunCalls();
  }
  // One turn of the "event loop": blocked calls, then completion handlers.
  void Pump() {
    RunPending();
    std::vector<std::function<void()>> posted;
    {
      std::lock_guard lock(mutex_);
      posted.swap(posted_);
    }
    for (auto& fn : posted) fn();
  }
  // Pumps until pred holds; false when it never did (a generous bound, not a timing test).
  bool PumpUntil(const std::function<bool()>& pred, int max_turns = 20000) {
    for (int i = 0; i < max_turns; ++i) {
      Pump();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  // Under mutex_.
  void RunCalls() {
    while (!calls_.empty()) {
      auto call = std::move(calls_.front());
      calls_.pop_front();
      call();  // runs under the lock; the worker is blocked anyway
    }
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable waiting_;  // a call was queued, or done() may hold now
  std::deque<std::function<void()>> calls_;
  std::vector<std::function<void()>> posted_;
};

// Remembers the thread of every copy.
class ThreadCheckingCanvas : public gfx::RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;
  void CopyRect(const gfx::Rect& dst, const gfx::Bitmap32& src, const gfx::Rect& sr) override {
    threads.push_back(std::this_thread::get_id());
    if (throw_at_copy >= 0 && static_cast<int>(threads.size()) > throw_at_copy)
      throw std::runtime_error("canvas gone");
    RecordingCanvas::CopyRect(dst, src, sr);
  }
  std::vector<std::thread::id> threads;
  int throw_at_copy = -1;  // copies from this index on throw
};

inline gfx::Bitmap32 Filled(int w, int h, gfx::Pixel p) {
  gfx::Bitmap32 b(w, h);
  b.Clear(p);
  return b;
}

inline bool SameImage(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace engine_test
