#pragma once

#include <QString>

namespace idle {

// Whether an xscreensaver daemon serves the X display named by DISPLAY. Such a daemon starts
// its own hacks (ours among them, through `saverpack install-hack`); a watcher beside it
// would start a second saver over the first. False without DISPLAY or when the display
// cannot be reached. `version` receives what the daemon announces.
bool XScreenSaverDaemonRuns(QString* version);

}  // namespace idle
