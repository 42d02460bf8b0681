#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <set>

#include "app/ExitFilter.h"

class QEvent;
class QObject;

namespace app {

// The message an input event stands for, or none for events the exit rules ignore. Only
// events delivered to top-level windows are translated, so an event that Qt passes on
// through several widgets counts once. A release that Qt marks as auto-repeat is none.
std::optional<QueuedMessage> TranslateEvent(QObject* receiver, QEvent* event);

// The one place where input events become the exit rules' messages, in order. Keys need
// memory: under X11 a held key repeats as a release and a press with the same time stamp,
// and Qt does not always mark them as repeats (not without the keyboard extension's
// detectable auto-repeat, nor when the press has not reached it yet as it handles the
// release). So a key release waits for what follows: a press of the same key with the same
// time stamp means the key is still held (the release is dropped and the press is a
// repeat); any other event, or kReleaseWaitMs without one, makes it a real release. A
// press of a key that is down already is a repeat too. Main thread.
class MessageTranslation {
 public:
  using Deliver = std::function<void(const QueuedMessage&)>;
  static constexpr int kReleaseWaitMs = 60;

  explicit MessageTranslation(Deliver deliver);

  // Translates one event on its way to `receiver`; delivers zero, one or two messages.
  void Translate(QObject* receiver, QEvent* event);
  // Delivers a release that is waiting, now (its wait has passed).
  void Flush();

 private:
  struct HeldRelease {
    QueuedMessage msg;
    int key = 0;
    quint64 timestamp = 0;
  };

  std::optional<HeldRelease> held_;
  std::set<int> keys_down_;  // pressed and not really released yet
  QTimer release_timer_;
  Deliver deliver_;
};

}  // namespace app
