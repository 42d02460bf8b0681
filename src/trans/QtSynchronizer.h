#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "trans/Synchronizer.h"

class QSocketNotifier;

namespace trans {

// Runs the worker's canvas copies on the thread that created it (the main thread), and
// posts completion handlers to that thread's event loop.
//
// The hand-off is our own: calls wait in queues under one mutex, and a blocked worker
// waits on a condition variable until the main thread has run its call. The main thread
// is woken through an eventfd watched by its event loop; the wake-up carries no data.
// So every byte that crosses between the threads is ordered by the mutex, where a
// thread checker (and a reader) can see it, rather than inside Qt's event queue.
//
// Construct on the main thread while its QCoreApplication exists; it must outlive every
// transition that uses it.
class QtSynchronizer : public Synchronizer {
 public:
  QtSynchronizer();
  ~QtSynchronizer() override;
  QtSynchronizer(const QtSynchronizer&) = delete;
  QtSynchronizer& operator=(const QtSynchronizer&) = delete;

  // Any thread. On the owner thread itself fn runs at once (waiting for oneself would
  // deadlock). An exception of fn is rethrown to the caller.
  void Run(const std::function<void()>& fn) override;
  // Any thread; fn runs later from the owner thread's event loop.
  void Post(std::function<void()> fn) override;
  // Owner thread: runs only the blocked copies, never a completion handler.
  bool RunPendingUntil(const std::function<bool()>& done, Deadline deadline) override;
  void Notify() override;

 private:
  struct BlockedCall {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    bool done = false;
  };

  // Owner thread: the event loop saw the wake-up.
  void OnWake();
  void RunBlockedCalls();
  void RunCompletions();
  // Any thread.
  void Wake();

  std::thread::id owner_;
  int wake_fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;

  std::mutex mutex_;
  std::condition_variable call_done_;
  std::condition_variable call_waiting_;           // a call was queued, or done() may hold now
  std::deque<BlockedCall*> blocked_;               // guarded by mutex_
  std::deque<std::function<void()>> completions_;  // guarded by mutex_
};

}  // namespace trans
