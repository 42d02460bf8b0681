#pragma once

#include <cstdint>

namespace slideshow {

// Milliseconds the slide timer waits for a slide: its own Duration in seconds when greater
// than 0, else the global Seconds. Both come from the package or the user's settings and
// may be anything, so the product is taken in 64 bits and held to what a timer takes
// (0 to the largest int, about 24 days).
int SlideInterval(int32_t item_duration, int32_t seconds);

}  // namespace slideshow
