/*
 * Looks for the string property that an xscreensaver daemon sets on a window of its own. It opens
 * a fresh X connection for each call, which the unique_ptr owner closes on every return. It then
 * checks each child of each root window. Every XCB reply is wrapped so that it is freed when it
 * leaves scope.
 */
#include "idle/ScreenLockerCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace idle {
namespace {

// XCB replies are allocated with malloc, so std::free is the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace

bool XScreenSaverDaemonRuns(QString* version) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, &xcb_disconnect);
  if (xcb_connection_has_error(c)) return false;

  static constexpr char kAtomName[] = "_SCREENSAVER_VERSION";
  auto atom = Take(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, std::strlen(kAtomName), kAtomName), nullptr));
  // Only existing atoms: a display where no daemon ever ran has none by that name.
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;

  // The daemon marks a window of its own, a child of a root window, with the property.
  for (xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem;
       xcb_screen_next(&screens)) {
    auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, screens.data->root), nullptr));
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
      auto property = Take(xcb_get_property_reply(
          c, xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_STRING, 0, 64), nullptr));
      if (!property || property->type == XCB_ATOM_NONE) continue;
      if (version) {
        *version = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(property.get())),
                                       xcb_get_property_value_length(property.get()));
      }
      // The first marked window ends the search; later children and screens are not queried.
      return true;
    }
  }
  return false;
}

}  // namespace idle
