#include "trans/Synchronizer.h"

namespace trans {

bool Synchronizer::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             const std::function<bool()>& ready, const Deadline& deadline) {
  if (!deadline) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_until(lock, *deadline, ready);
}

// Nothing ever blocks in Run here (the calls run at once), so only done() is waited for.
bool Synchronizer::RunPendingUntil(const std::function<bool()>& done, Deadline deadline) {
  std::unique_lock lock(wait_mutex_);
  return WaitUntil(wait_cv_, lock, done, deadline);
}

void Synchronizer::Notify() {
  // Taking the lock orders the change before a waiter's next check of done().
  { const std::lock_guard lock(wait_mutex_); }
  wait_cv_.notify_all();
}

}  // namespace trans
