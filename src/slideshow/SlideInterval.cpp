/*
 * Converts a slide's time in seconds into a timer interval in milliseconds that fits an int.
 */
#include "slideshow/SlideInterval.h"

#include <algorithm>
#include <limits>

namespace slideshow {

int SlideInterval(int32_t item_duration, int32_t seconds) {
  const int64_t chosen = item_duration > 0 ? item_duration : seconds;
  // For example, 3000000 seconds gives 3e9 ms, which is held at the int maximum; a negative value
  // gives 0.
  return static_cast<int>(std::clamp<int64_t>(chosen * 1000, 0, std::numeric_limits<int>::max()));
}

}  // namespace slideshow
