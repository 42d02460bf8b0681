#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace testsupport {

namespace wait_detail {

// Lets `ms` pass: inside the event loop where this thread is the application's, so its
// timers, signals and child processes go on meanwhile; asleep otherwise.
inline void Pause(int ms) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && app->thread() == QThread::currentThread()) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  } else {
    QThread::msleep(ms);
  }
}

// Runs until `stop` holds or `ms` pass, checking it at once, then ever less often (up to
// every 50 ms: some checks take a screenshot); returns `stop`'s last value.
inline bool RunUntil(const std::function<bool()>& stop, int ms) {
  QDeadlineTimer deadline(ms);
  int pause = 1;
  while (!stop()) {
    if (deadline.hasExpired()) return stop();
    Pause(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, pause)));
    pause = std::min(pause * 2, 50);
  }
  return true;
}

}  // namespace wait_detail

// Waits until `done` holds or `ms` pass (the application's events go on meanwhile);
// returns `done`'s last value.
inline bool WaitUntil(const std::function<bool()>& done, int ms) {
  return wait_detail::RunUntil(done, ms);
}

// Lets `ms` pass (the application's events go on) and says whether `condition` held all
// that time, false at the first moment it does not: for a test that checks that something
// does NOT happen, such as a second notification or a report after Close.
inline bool HoldsFor(const std::function<bool()>& condition, int ms) {
  bool broke = false;
  wait_detail::RunUntil(
      [&] {
        broke = !condition();
        return broke;
      },
      ms);
  return !broke && condition();
}

}  // namespace testsupport
