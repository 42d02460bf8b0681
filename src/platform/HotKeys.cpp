/*
 * Grabs keys system-wide on X11 and releases them by id. Register turns a keysym into a keycode
 * and takes a passive grab on the first screen's root window. Each grab that succeeds is recorded
 * with its id, keycode and modifiers, so Unregister can release it with the same keycode and
 * modifiers.
 */
#include "platform/HotKeys.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/X11Connection.h"

namespace platform {
namespace {

xcb_window_t RootWindow(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  // rem is zero when the setup lists no screens; the 0 returned then makes Register fail.
  return it.rem ? it.data->root : 0;
}

// First keycode whose mapping holds keysym, or 0.
uint8_t KeycodeFor(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t first = setup->min_keycode;
  const int count = setup->max_keycode - first + 1;
  // One request covers the whole keycode range: min 8 and max 255 give a count of 248.
  auto cookie = xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(count));
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(c, cookie, nullptr), &std::free);
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int per = reply->keysyms_per_keycode;
  for (int k = 0; k < count; ++k) {
    for (int j = 0; j < per; ++j) {
      // The reply holds one row of `per` keysyms for each keycode, so entry k*per+j is column j of
      // keycode first+k.
      if (syms[k * per + j] == keysym) return static_cast<uint8_t>(first + k);
    }
  }
  return 0;
}

}  // namespace

bool HotKeys::Register(int id, uint32_t keysym, uint16_t modifiers) {
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  const xcb_window_t root = RootWindow(c);
  const uint8_t keycode = KeycodeFor(c, keysym);
  if (!root || !keycode) return false;
  auto cookie = xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
  // The checked request makes a refused grab show up here as an error instead of passing unseen.
  if (xcb_generic_error_t* err = xcb_request_check(c, cookie)) {
    std::free(err);  // another client owns the grab: nothing to undo
    return false;
  }
  grabs_.push_back({id, keycode, modifiers});
  return true;
}

void HotKeys::Unregister(int id) {
  xcb_connection_t* c = X11Connection();
  for (auto it = grabs_.begin(); it != grabs_.end();) {
    if (it->id == id) {
      // The ungrab must name the same keycode and modifiers as the grab. Every entry with this id
      // is released.
      if (c) xcb_ungrab_key(c, it->keycode, RootWindow(c), it->modifiers);
      it = grabs_.erase(it);
    } else {
      ++it;
    }
  }
  if (c) xcb_flush(c);
}

void HotKeys::UnregisterAll() {
  while (!grabs_.empty()) Unregister(grabs_.front().id);
}

}  // namespace platform
