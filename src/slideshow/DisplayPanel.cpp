/*
 * Computes the display panel's rectangle for a movie or clip from its sizing mode, and judges
 * whether a frame size is too large to show at all. Mode 1 fills the screen and mode 0 fits it.
 * Modes 2 and 4 centre the content unscaled when it fits, and any other mode places it at a random
 * spot.
 */
#include "slideshow/DisplayPanel.h"

#include <algorithm>
#include <cstdint>

#include "slideshow/BitmapHelpers.h"

namespace slideshow {
namespace {

gfx::Rect Sized(int left, int top, int width, int height) {
  return gfx::Rect{left, top, left + width, top + height};
}

// Fitted to the screen with the aspect of (w + 1) x (h + 1).
gfx::Rect Fitted(int w, int h, int sw, int sh) {
  const gfx::Rect f = FitRect(sw, sh, w + 1, h + 1);
  return Sized(f.Left, f.Top, f.Right - f.Left + 1, f.Bottom - f.Top + 1);
}

}  // namespace

gfx::Rect PlaceDisplayPanel(int mode, const gfx::Rect& content, int screen_w, int screen_h,
                            const std::function<int(int)>& random) {
  const int w = content.Right - content.Left;
  const int h = content.Bottom - content.Top;
  const int sw = screen_w;
  const int sh = screen_h;
  const bool fits = sw >= w && sh >= h;
  switch (mode) {
    case 1:
      return Sized(0, 0, sw, sh);
    case 0:
      return Fitted(w, h, sw, sh);
    case 2:
    case 4: {
      if (!fits) return Fitted(w, h, sw, sh);
      // Content.Right + 1 rather than w: for content starting at (0, 0) this is w + 1, the border
      // allowance.
      const int width = content.Right + 1;
      const int height = content.Bottom + 1;
      return Sized(sw / 2 - width / 2, sh / 2 - height / 2, width, height);
    }
    default: {
      if (fits) {
        const int width = content.Right + 1;
        const int height = content.Bottom + 1;
        const int top = random(sh - height);
        return Sized(random(sw - width), top, width, height);
      }
      // When the content is larger than the screen it is fitted first, then still placed at random
      // in whatever room the fit leaves on one axis.
      const gfx::Rect f = FitRect(sw, sh, w, h);
      const int width = f.Right - f.Left;
      const int left = random(sw - width);
      const int height = f.Bottom - f.Top;
      return Sized(left, random(sh - height), width, height);
    }
  }
}

bool MediaFrameTooLarge(int frame_w, int frame_h, int screen_w, int screen_h) {
  constexpr int kMaxSide = 8192;
  if (frame_w > kMaxSide || frame_h > kMaxSide) return true;
  // Screen sides below 1 count as 1 and negative frame sides as 0, and the products are 64-bit. On
  // a 1920x1080 screen the limit is 4 * 2073600 = 8294400 pixels, so a 4000x2500 frame (10000000)
  // is refused.
  const int64_t screen = static_cast<int64_t>(std::max(1, screen_w)) * std::max(1, screen_h);
  return static_cast<int64_t>(std::max(0, frame_w)) * std::max(0, frame_h) > 4 * screen;
}

}  // namespace slideshow
