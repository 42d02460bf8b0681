#pragma once

#include <functional>

namespace trans {

// How the worker reaches the thread that owns the canvas. The slideshow uses a Qt
// implementation (the worker waits while the main thread runs each call); tests and the
// tool may run calls directly on the worker.
class Synchronizer {
 public:
  virtual ~Synchronizer() = default;
  // Runs fn on the canvas's thread and returns when it has finished.
  virtual void Run(const std::function<void()>& fn) = 0;
  // Runs fn on the canvas's thread later, without waiting (completion handlers).
  virtual void Post(std::function<void()> fn) = 0;
  // Called on the canvas's thread while it waits for a worker: runs the calls that are
  // blocked in Run, so the wait cannot deadlock. Nothing else may run here.
  virtual void RunPending() {}
};

// Runs everything at once on the calling thread.
class DirectSynchronizer : public Synchronizer {
 public:
  void Run(const std::function<void()>& fn) override { fn(); }
  void Post(std::function<void()> fn) override { fn(); }
};

}  // namespace trans
