#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace trans {

// How the worker reaches the thread that owns the canvas. The slideshow uses a Qt
// implementation (the worker waits while the main thread runs each call); tests and the
// tool may run calls directly on the worker.
class Synchronizer {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  virtual ~Synchronizer() = default;
  // Runs fn on the canvas's thread and returns when it has finished.
  virtual void Run(const std::function<void()>& fn) = 0;
  // Runs fn on the canvas's thread later, without waiting (completion handlers).
  virtual void Post(std::function<void()> fn) = 0;

  // Called on the canvas's thread while it waits for a worker: sleeps until done() holds
  // or the deadline (none: no limit) passes, running the calls that block in Run as they
  // come, so the wait cannot deadlock. Nothing else runs here. Returns done().
  // done is checked under the synchronizer's lock: whoever makes it true calls Notify()
  // afterwards, or the waiter may sleep on.
  virtual bool RunPendingUntil(const std::function<bool()>& done, Deadline deadline);
  // Any thread: what a waiting RunPendingUntil's done() reads has changed.
  virtual void Notify();

 protected:
  // Waits on cv under lock until ready() holds or the deadline passes; returns ready().
  static bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        const std::function<bool()>& ready, const Deadline& deadline);

 private:
  std::mutex wait_mutex_;
  std::condition_variable wait_cv_;
};

// Runs everything at once on the calling thread.
class DirectSynchronizer : public Synchronizer {
 public:
  void Run(const std::function<void()>& fn) override { fn(); }
  void Post(std::function<void()> fn) override { fn(); }
};

}  // namespace trans
