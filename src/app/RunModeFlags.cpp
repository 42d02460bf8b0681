/*
 * Returns one shared RunModeFlags, created on the first call.
 */
#include "app/RunModeFlags.h"

namespace app {

RunModeFlags& Flags() {
  static RunModeFlags flags;
  return flags;
}

}  // namespace app
