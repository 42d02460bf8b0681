/*
 * Clears the mouse-move, mouse-button and keyboard exit flags and sets the Esc flag.
 */
#include "slideshow/PresentationSettings.h"

namespace slideshow {

void ApplyPresentationOverrides(package::SaverSettings& settings) {
  settings.ExitMouseMove = settings.ExitMouseButton = settings.ExitKeyboard = false;
  settings.ExitESC = true;
}

}  // namespace slideshow
