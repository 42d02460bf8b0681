#pragma once

#include <QIcon>

namespace config {

// The program's own icon: two slides of a landscape, one behind the other. The executable
// carries no icon resource on Linux, so it is drawn here, sharp at every size asked for.
QIcon SaverIcon();

}  // namespace config
