#pragma once

#include "package/Settings.h"

namespace slideshow {

// A presentation ends only with Esc: the mouse, its buttons and other keys drive the
// presentation instead. The other settings stay as they are.
void ApplyPresentationOverrides(package::SaverSettings& settings);

}  // namespace slideshow
