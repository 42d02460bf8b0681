#pragma once

#include "package/PackageFile.h"

namespace app {

// Makes the Flash player of a package available. Here the player is our own helper
// program with its player files, installed beside the run-time; nothing is copied out of
// the package. For a package that uses Flash the result says whether that player is
// installed, and when it is not the failure is reported (with show_errors). For other
// packages it returns false silently.
bool RegisterFlashControl(const package::PackageFile& package, bool show_errors);

}  // namespace app
