/*
 * Looks up a monitor by its index in Qt's screen list and reports its area in logical and in
 * device pixels, with a fixed 1024 x 768 area when the index is out of range.
 */
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

QScreen* ScreenAt(int index) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return index >= 0 && index < screens.size() ? screens[index] : nullptr;
}

}  // namespace

QRect ScreenGeometry(int index) {
  if (const QScreen* screen = ScreenAt(index)) return screen->geometry();
  return QRect(0, 0, 1024, 768);
}

QSize ScreenPixelSize(int index) {
  const QScreen* screen = ScreenAt(index);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QSize size = ScreenGeometry(index).size();
  // Multiplies the logical size by the monitor's ratio and rounds it: at 1.5, 1920 x 1080 becomes
  // 2880 x 1620.
  return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

}  // namespace platform
