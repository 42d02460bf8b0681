#pragma once

#include <QObject>
#include <memory>

#include "trans/Synchronizer.h"

namespace trans {

// Runs the worker's canvas copies on the thread that created it (the main thread) as
// blocking queued calls, and posts completion handlers to the same thread's event loop.
// Construct on the main thread; it must outlive every transition that uses it.
class QtSynchronizer : public Synchronizer {
 public:
  QtSynchronizer();
  ~QtSynchronizer() override;

  // Any thread. On the owner thread itself fn runs at once (a blocking queued call to
  // one's own thread would deadlock). An exception of fn is rethrown to the caller.
  void Run(const std::function<void()>& fn) override;
  // Any thread; fn runs later from the owner thread's event loop.
  void Post(std::function<void()> fn) override;
  // Owner thread: delivers only the blocked copies, no other events.
  void RunPending() override;

 private:
  // Separate receivers, so RunPending delivers the copies but never a completion handler.
  std::unique_ptr<QObject> copies_;
  std::unique_ptr<QObject> completions_;
};

}  // namespace trans
