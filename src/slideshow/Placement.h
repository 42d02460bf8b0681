#pragma once

#include <functional>

#include "gfx/Rect.h"

namespace slideshow {

// Where a picture of w x h goes on a frame of frame_w x frame_h, by sizing mode:
// 0 fit (aspect kept, centred), 1 stretch, 2 unscaled centred, 3 unscaled at a random
// place, 4 unscaled centred unless too big (then fitted), 5 like 3 unless too big (then
// fitted at a random place). random(n) returns 0..n-1 and 0 for n <= 0.
gfx::Rect PlacePicture(int mode, int frame_w, int frame_h, int w, int h,
                       const std::function<int(int)>& random);

}  // namespace slideshow
