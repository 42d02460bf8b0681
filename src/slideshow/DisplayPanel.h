#pragma once

#include <functional>

#include "gfx/Rect.h"

namespace slideshow {

// Where the panel that plays a movie or clip goes on a screen_w x screen_h screen, for
// content of rectangle `content` (from (0, 0)) in sizing mode `mode`. The result is
// (left, top, left + width, top + height). Modes 2 to 5 never make it larger than the
// screen, unlike a picture; the odd extra pixel of width and height is the player's own
// border allowance. random(n) returns 0..n-1 and 0 for n <= 0.
gfx::Rect PlaceDisplayPanel(int mode, const gfx::Rect& content, int screen_w, int screen_h,
                            const std::function<int(int)>& random);

// Whether frames of frame_w x frame_h are far beyond what a screen_w x screen_h screen can
// show: more than 4 times its pixels, or more than 8192 pixels on a side. Such a movie or
// clip is refused before a frame is decoded, as a picture of that size is.
bool MediaFrameTooLarge(int frame_w, int frame_h, int screen_w, int screen_h);

}  // namespace slideshow
