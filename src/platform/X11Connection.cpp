/*
 * Reaches Qt's XCB connection through its native X11 interface, or returns null.
 */
#include "platform/X11Connection.h"

#include <QGuiApplication>

namespace platform {

xcb_connection_t* X11Connection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace platform
