#pragma once

#include <QString>
#include <memory>

#include "base/Result.h"
#include "idle/IdleSource.h"

namespace idle {

// The session's own idle interface, tried in this order: GNOME's idle monitor on the
// session bus, a Wayland compositor's idle protocol, X11's MIT-SCREEN-SAVER. An error naming
// what was looked for when the session offers none.
base::Result<std::unique_ptr<IdleSource>> ChooseIdleSource();

}  // namespace idle
