/*
 * Computes where a picture lands on a frame for each sizing mode, as a rectangle that may reach
 * past the frame's edges. Random positions come only from the injected random function. Mode 5 and
 * any code outside 0-4 end below the switch: a fitted rectangle moved at random within its free
 * margins.
 */
#include "slideshow/Placement.h"

#include <cstdlib>

#include "slideshow/BitmapHelpers.h"

namespace slideshow {
namespace {

gfx::Rect Fitted(int W, int H, int w, int h) { return FitRect(W, H, w, h); }

gfx::Rect RandomlyPlaced(int W, int H, int w, int h, const std::function<int(int)>& random) {
  const int dx = W - w;
  const int dy = H - h;
  // A picture larger than the frame gets a negative offset so that it overhangs: W=100, w=150
  // gives dx=-50, so x runs from -49 to 0.
  const int sx = dx > 0 ? 1 : -1;
  const int sy = dy > 0 ? 1 : -1;
  const int x = random(std::abs(dx)) * sx;
  const int y = random(std::abs(dy)) * sy;
  return gfx::Rect{x, y, x + w, y + h};
}

}  // namespace

gfx::Rect PlacePicture(int mode, int W, int H, int w, int h,
                       const std::function<int(int)>& random) {
  const bool fits = w <= W && h <= H;
  switch (mode) {
    case 1:
      return gfx::Rect{0, 0, W, H};
    case 0: {
      if (w <= 0 || h <= 0) return gfx::Rect{0, 0, W, H};
      // The frame is relatively wider, so height limits: 1920x1080 and 1000x1000 give nw=1080 and
      // x from 420 to 1500; long long keeps w*H from overflowing.
      if (static_cast<double>(W) / w > static_cast<double>(H) / h) {
        const int nw = static_cast<int>(static_cast<long long>(w) * H / h);
        return gfx::Rect{W / 2 - nw / 2, 0, nw / 2 + W / 2, H};
      }
      const int nh = static_cast<int>(static_cast<long long>(h) * W / w);
      return gfx::Rect{0, H / 2 - nh / 2, W, nh / 2 + H / 2};
    }
    case 2:
    case 4:
      if (mode == 2 || fits) {
        const int left = (W - w) / 2;
        const int top = (H - h) / 2;
        return gfx::Rect{left, top, left + w, top + h};
      }
      return Fitted(W, H, w, h);
    case 3:
      return RandomlyPlaced(W, H, w, h, random);
    default:
      break;
  }
  if (mode == 5 && fits) return RandomlyPlaced(W, H, w, h, random);
  gfx::Rect r = Fitted(W, H, w, h);
  // A random start in 0..2*Left-1 moves the rectangle without changing its width, so it stays
  // inside the frame's free width.
  if (r.Left > 0) {
    const int x = random(2 * r.Left);
    r.Right += x - r.Left;
    r.Left = x;
  }
  if (r.Top > 0) {
    const int y = random(2 * r.Top);
    r.Bottom += y - r.Top;
    r.Top = y;
  }
  return r;
}

}  // namespace slideshow
