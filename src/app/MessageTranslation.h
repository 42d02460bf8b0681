#pragma once

#include <optional>

#include "app/ExitFilter.h"

class QEvent;
class QObject;

namespace app {

// The message an input event stands for, or none for events the exit rules ignore. Only
// events delivered to top-level windows are translated, so an event that Qt passes on
// through several widgets counts once.
std::optional<QueuedMessage> TranslateEvent(QObject* receiver, QEvent* event);

}  // namespace app
