#pragma once

#include <QString>

namespace app {

// Makes the Flash player of a package available. Here the player is our own helper
// program with its player files, installed beside the run-time; nothing is copied out of
// the package. For a package that uses Flash the result says whether that player is
// installed, and when it is not the failure is reported (with show_errors). For other
// files it returns false silently.
bool RegisterFlashControl(const QString& file_name, bool show_errors);

}  // namespace app
