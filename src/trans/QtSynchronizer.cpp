/*
 * Lets other threads run code on the thread that constructed the object, which hosts a Qt event
 * loop: Run blocks until its function has run there, and Post queues one without waiting. Both
 * queue under mutex_ and write the eventfd, whose QSocketNotifier calls OnWake on the owner;
 * OnWake runs blocked calls before posted ones. RunPendingUntil lets the owner serve blocked calls
 * while it waits outside the event loop.
 */
#include "trans/QtSynchronizer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace trans {

QtSynchronizer::QtSynchronizer() : owner_(std::this_thread::get_id()) {
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  notifier_ = std::make_unique<QSocketNotifier>(wake_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnWake(); });
}

QtSynchronizer::~QtSynchronizer() {
  // The notifier is destroyed before the descriptor it watches is closed.
  notifier_.reset();
  ::close(wake_fd_);
}

void QtSynchronizer::Run(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == owner_) {
    fn();
    return;
  }
  // The call record lives on this stack frame; the owner sets done under the mutex and never
  // touches the record afterwards, so it stays valid until this wait returns.
  BlockedCall call;
  call.fn = &fn;
  std::unique_lock lock(mutex_);
  blocked_.push_back(&call);
  Wake();
  call_waiting_.notify_all();
  call_done_.wait(lock, [&call] { return call.done; });
  lock.unlock();
  if (call.error) std::rethrow_exception(call.error);
}

void QtSynchronizer::Post(std::function<void()> fn) {
  {
    const std::lock_guard lock(mutex_);
    completions_.push_back(std::move(fn));
  }
  Wake();
}

bool QtSynchronizer::RunPendingUntil(const std::function<bool()>& done, Deadline deadline) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      const bool ready = WaitUntil(
          call_waiting_, lock, [&] { return !blocked_.empty() || done(); }, deadline);
      if (!ready) return false;
      if (blocked_.empty()) return true;
    }
    RunBlockedCalls();
  }
}

void QtSynchronizer::Notify() {
  { const std::lock_guard lock(mutex_); }
  call_waiting_.notify_all();
}

void QtSynchronizer::Wake() {
  const uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong here.
  while (::write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void QtSynchronizer::OnWake() {
  uint64_t count = 0;
  // Reading resets the eventfd counter, so several Wake writes lead to one run.
  while (::read(wake_fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
  RunBlockedCalls();
  RunCompletions();
}

void QtSynchronizer::RunBlockedCalls() {
  for (;;) {
    BlockedCall* call = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (blocked_.empty()) return;
      call = blocked_.front();
      blocked_.pop_front();
    }
    std::exception_ptr error;
    try {
      (*call->fn)();
    } catch (...) {
      // Carried back to the worker: an exception must not unwind through the event loop.
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      call->error = error;
      call->done = true;
    }
    call_done_.notify_all();
  }
}

void QtSynchronizer::RunCompletions() {
  for (;;) {
    std::function<void()> fn;
    {
      const std::lock_guard lock(mutex_);
      if (completions_.empty()) return;
      fn = std::move(completions_.front());
      completions_.pop_front();
    }
    try {
      fn();
    } catch (...) {
      // A failing handler must not take the event loop down.
    }
  }
}

}  // namespace trans
