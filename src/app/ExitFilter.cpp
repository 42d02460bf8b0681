/*
 * Decides what the saver window does about one translated input message: exit, show the
 * presentation panel or cursor, advance, apply a presentation key, switch the exit link to F1's,
 * or set the wallpaper. Mouse moves and all other messages take separate paths. The F1 and F2
 * checks then look only at key-downs that would already exit. The caller refills ExitFilterState
 * before each call, and only last_cursor_pos is written back.
 */
#include "app/ExitFilter.h"

#include <cstdlib>

namespace app {
namespace {

bool IsKeyMessage(uint32_t m) {
  return m == kWmKeyDown || m == kWmKeyUp || m == kWmSysKeyDown || m == kWmSysKeyUp;
}

bool IsActivationOrButton(uint32_t m) {
  return m == kWmActivate || m == kWmActivateApp || m == kWmNcActivate || m == kWmLButtonDown ||
         m == kWmRButtonDown || m == kWmMButtonDown;
}

bool InsidePanel(const ExitFilterState& s, ScreenPoint p) {
  return s.panel_left <= p.x && p.x < s.panel_right && s.panel_top <= p.y && p.y < s.panel_bottom;
}

}  // namespace

PresentationKey PresentationKeyOf(uint32_t virtual_key) {
  switch (virtual_key) {
    case kVkRight:
    case kVkDown:
    case kVkNext:
    case kVkSpace:
      return PresentationKey::kNext;
    case kVkLeft:
    case kVkUp:
    case kVkPrior:
    case kVkBack:
      return PresentationKey::kBack;
    case kVkP:
      return PresentationKey::kPlayPause;
    default:
      return PresentationKey::kNone;
  }
}

ExitDecision DeactivateScrSaver(const QueuedMessage& msg, ExitFilterState& state) {
  ExitDecision d;
  // While suspended, every field stays false, including call_finish, so the window does nothing at
  // all.
  if (state.suspended) return d;
  bool exit = false;
  if (msg.message == kWmMouseMove) {
    // A move counts from 6 pixels on either axis.
    bool moved = std::abs(msg.cursor.x - state.last_cursor_pos.x) > 5 ||
                 std::abs(msg.cursor.y - state.last_cursor_pos.y) > 5;
    // In a presentation, a counted move resets the reference point, so the next move is measured
    // from here. Outside one, the stored point is not touched here.
    if (state.presentation_mode && moved) {
      state.last_cursor_pos = msg.cursor;
      d.show_panel = true;
      d.show_cursor = true;
    }
    // When moves do not exit, a counted move only shows the cursor, and clearing moved keeps exit
    // false.
    if (moved && !state.exit_mouse_move) {
      d.show_cursor = true;
      moved = false;
    }
    exit = moved;
  } else {
    if (state.presentation_mode && msg.message == kWmLButtonDown &&
        !InsidePanel(state, msg.cursor)) {
      d.advance = true;
    }
    if (state.presentation_mode && msg.message == kWmKeyDown) {
      d.presentation_key = PresentationKeyOf(msg.wparam);
    }
    exit = (state.exit_keyboard && IsKeyMessage(msg.message)) ||
           (state.exit_mouse_button && IsActivationOrButton(msg.message)) ||
           (state.exit_esc && msg.message == kWmKeyDown && msg.wparam == kVkEscape);
  }
  // F1 and F2 act only when their key-down already exits. With exit_keyboard off and only exit_esc
  // on, neither key is ever seen here.
  if (exit && msg.message == kWmKeyDown && msg.wparam == kVkF1 && state.f1_link_set) {
    d.use_f1_link = true;
  }
  if (exit && msg.message == kWmKeyDown && msg.wparam == kVkF2 && state.wallpaper_key) {
    exit = false;
    // A held F2 sets the wallpaper once, not at every repeat.
    d.set_wallpaper = !msg.repeat;
  }
  d.exit = exit;
  d.call_finish = true;
  return d;
}

}  // namespace app
