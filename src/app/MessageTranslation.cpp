#include "app/MessageTranslation.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

namespace app {
namespace {

// Keys whose Qt code differs from their virtual key.
constexpr struct {
  int qt;
  VirtualKey vk;
} kNamedKeys[] = {
    {Qt::Key_Escape, kVkEscape}, {Qt::Key_Backspace, kVkBack}, {Qt::Key_Space, kVkSpace},
    {Qt::Key_PageUp, kVkPrior},  {Qt::Key_PageDown, kVkNext},  {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},         {Qt::Key_Right, kVkRight},    {Qt::Key_Down, kVkDown},
};

uint32_t VirtualKeyOf(const QKeyEvent* key) {
  const int k = key->key();
  for (const auto& named : kNamedKeys) {
    if (named.qt == k) return named.vk;
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return kVkF1 + static_cast<uint32_t>(k - Qt::Key_F1);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint32_t>(k);  // same codes
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint32_t>(k);
  return key->nativeVirtualKey();
}

ScreenPoint Cursor() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

// The physical key where the platform says which (X11's key code), else Qt's key.
int KeyIdentity(const QKeyEvent* key) {
  return key->nativeScanCode() != 0 ? static_cast<int>(key->nativeScanCode()) : key->key();
}

}  // namespace

std::optional<QueuedMessage> TranslateEvent(QObject* receiver, QEvent* event) {
  if (!receiver || !receiver->isWindowType()) return std::nullopt;
  QueuedMessage msg;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* me = static_cast<QMouseEvent*>(event);
      const QPointF g = me->globalPosition();
      msg.message = kWmMouseMove;
      msg.cursor = {static_cast<int>(g.x()), static_cast<int>(g.y())};
      return msg;
    }
    case QEvent::MouseButtonPress: {
      const auto* me = static_cast<QMouseEvent*>(event);
      switch (me->button()) {
        case Qt::LeftButton:
          msg.message = kWmLButtonDown;
          break;
        case Qt::RightButton:
          msg.message = kWmRButtonDown;
          break;
        case Qt::MiddleButton:
          msg.message = kWmMButtonDown;
          break;
        default:
          return std::nullopt;
      }
      const QPointF g = me->globalPosition();
      msg.cursor = {static_cast<int>(g.x()), static_cast<int>(g.y())};
      return msg;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool down = event->type() == QEvent::KeyPress;
      // A held key repeats its press only; X11 also sends a release before each repeat,
      // which must not count as letting go of the key.
      if (!down && key->isAutoRepeat()) return std::nullopt;
      msg.repeat = down && key->isAutoRepeat();
      // Alt combinations are the system keys.
      const bool sys = key->modifiers().testFlag(Qt::AltModifier) || key->key() == Qt::Key_Alt;
      msg.message = sys ? (down ? kWmSysKeyDown : kWmSysKeyUp) : (down ? kWmKeyDown : kWmKeyUp);
      msg.wparam = VirtualKeyOf(key);
      msg.cursor = Cursor();
      return msg;
    }
    default:
      return std::nullopt;
  }
}

MessageTranslation::MessageTranslation(Deliver deliver) : deliver_(std::move(deliver)) {
  release_timer_.setSingleShot(true);
  release_timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&release_timer_, &QTimer::timeout, [this] { Flush(); });
}

void MessageTranslation::Flush() {
  release_timer_.stop();
  if (!held_) return;
  const QueuedMessage msg = held_->msg;
  keys_down_.erase(held_->key);
  held_.reset();
  deliver_(msg);
}

void MessageTranslation::Translate(QObject* receiver, QEvent* event) {
  std::optional<QueuedMessage> msg = TranslateEvent(receiver, event);
  const bool is_key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  if (!is_key) {
    if (msg) {
      Flush();
      deliver_(*msg);
    }
    return;
  }
  const auto* key = static_cast<const QKeyEvent*>(event);
  const int identity = KeyIdentity(key);
  if (!msg) return;  // a release Qt itself knows to be a repeat: the key stays down
  if (event->type() == QEvent::KeyRelease) {
    Flush();  // an earlier release has nothing to wait for any longer
    held_ = HeldRelease{*msg, identity, key->timestamp()};
    release_timer_.start(kReleaseWaitMs);
    return;
  }
  if (held_ && held_->key == identity && held_->timestamp == key->timestamp()) {
    // The release just before was the auto-repeat's: the key never came up.
    release_timer_.stop();
    held_.reset();
    msg->repeat = true;
  } else {
    Flush();
  }
  if (!keys_down_.insert(identity).second) msg->repeat = true;
  deliver_(*msg);
}

}  // namespace app
