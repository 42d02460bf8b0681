#pragma once

#include <cstdint>

namespace app {

// Message codes the exit rules reason about; Qt events are translated into these in one
// place (MessageTranslation.h).
enum MessageCode : uint32_t {
  kWmActivate = 0x0006,
  kWmActivateApp = 0x001C,
  kWmNcActivate = 0x0086,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
  kWmMouseMove = 0x0200,
  kWmLButtonDown = 0x0201,
  kWmRButtonDown = 0x0204,
  kWmMButtonDown = 0x0207,
};

enum VirtualKey : uint32_t {
  kVkBack = 0x08,  // Backspace
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,  // Page Up
  kVkNext = 0x22,   // Page Down
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkP = 0x50,
  kVkF1 = 0x70,
  kVkF2 = 0x71,
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct QueuedMessage {
  uint32_t message = 0;
  uint32_t wparam = 0;  // the virtual key of key messages
  ScreenPoint cursor;   // the cursor position when the message was taken
  bool repeat = false;  // a key press repeated by a held key
};

// What the filter knows when a message arrives.
struct ExitFilterState {
  bool suspended = false;
  bool presentation_mode = false;
  bool exit_mouse_move = true;
  bool exit_mouse_button = true;
  bool exit_keyboard = true;
  bool exit_esc = true;
  bool wallpaper_key = false;
  bool f1_link_set = false;
  ScreenPoint last_cursor_pos;
  // The presentation panel in screen coordinates: Left <= x < Right, Top <= y < Bottom.
  int panel_left = 0, panel_top = 0, panel_right = 0, panel_bottom = 0;
};

// A presentation key: the panel action it triggers (through the action, so a disabled one
// does nothing).
enum class PresentationKey { kNone, kNext, kBack, kPlayPause };

// The presentation action of a key (virtual key code); kNone for every other key.
PresentationKey PresentationKeyOf(uint32_t virtual_key);

// What the window must do about one message, in this order: the presentation's panel and
// Next or its key action, the cursor, the exit link, the wallpaper, then FinishScreenSaver(exit).
struct ExitDecision {
  bool show_panel = false;   // show the panel and arm its 5 s hide timer
  bool show_cursor = false;  // SetCursorVisible(true)
  bool advance = false;      // the presentation's Next
  PresentationKey presentation_key = PresentationKey::kNone;
  bool use_f1_link = false;    // ExitLink := F1Link
  bool set_wallpaper = false;  // make the shown slide the wallpaper
  bool call_finish = false;    // FinishScreenSaver(exit) is due (never when suspended)
  bool exit = false;
};

// The saver's exit rules for one message. Updates state.last_cursor_pos where a move
// counts in a presentation. Never swallows the message.
ExitDecision DeactivateScrSaver(const QueuedMessage& msg, ExitFilterState& state);

}  // namespace app
