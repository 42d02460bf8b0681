#pragma once

#include <QString>

namespace app {

// Tries to make the Flash player of a package available. No player can be registered on
// this platform, so for a package that carries one it reports the failure (with
// show_errors) and returns false; for other files it returns false silently.
bool RegisterFlashControl(const QString& file_name, bool show_errors);

}  // namespace app
