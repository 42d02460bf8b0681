#pragma once

#include <xcb/xcb.h>

namespace platform {

// Qt's own connection to the X server, or null off screen, on Wayland or before the
// application object exists. Main thread only.
xcb_connection_t* X11Connection();

}  // namespace platform
