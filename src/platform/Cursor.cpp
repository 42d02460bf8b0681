/*
 * Keeps one process-wide show/hide counter plus a separate shown flag; the blank override cursor
 * is pushed only when the counter first drops below zero and popped when it climbs back to zero,
 * and SetCursorVisible drops repeated requests before they reach the counter.
 */
#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {
int g_display_count = 0;
bool g_cursor_shown = false;
}  // namespace

int ShowCursor(bool show) {
  const bool was_hidden = g_display_count < 0;
  g_display_count += show ? 1 : -1;
  const bool hidden = g_display_count < 0;
  // Without a GUI application only the count changes.
  if (qGuiApp && hidden != was_hidden) {
    if (hidden) {
      QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  }
  return g_display_count;
}

void SetCursorVisible(bool visible) {
  if (visible == g_cursor_shown) return;
  ShowCursor(visible);
  g_cursor_shown = visible;
}

bool CursorShown() { return g_cursor_shown; }

void ResetCursorStateForTests() {
  while (g_display_count < 0) ShowCursor(true);
  g_display_count = 0;
  g_cursor_shown = false;
}

}  // namespace platform
