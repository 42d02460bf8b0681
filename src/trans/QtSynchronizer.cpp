#include "trans/QtSynchronizer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <exception>

namespace trans {

QtSynchronizer::QtSynchronizer()
    : copies_(std::make_unique<QObject>()), completions_(std::make_unique<QObject>()) {}

QtSynchronizer::~QtSynchronizer() = default;

void QtSynchronizer::Run(const std::function<void()>& fn) {
  if (QThread::currentThread() == copies_->thread()) {
    fn();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      copies_.get(),
      [&fn, &error] {
        try {
          fn();
        } catch (...) {
          // Carried back: an exception must not unwind through the event loop.
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void QtSynchronizer::Post(std::function<void()> fn) {
  QMetaObject::invokeMethod(
      completions_.get(),
      [fn = std::move(fn)] {
        try {
          fn();
        } catch (...) {
          // A failing handler must not take the event loop down.
        }
      },
      Qt::QueuedConnection);
}

void QtSynchronizer::RunPending() {
  QCoreApplication::sendPostedEvents(copies_.get(), QEvent::MetaCall);
}

}  // namespace trans
