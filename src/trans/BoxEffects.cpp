// Box wipes: a centred box with the frame's proportions grows with the new picture
// (Box Out) or shrinks with the old one (Box In).
#include <algorithm>

#include "trans/Engine.h"
#include "trans/Rounding.h"
#include "trans/TransThread.h"

namespace trans {

namespace {

// The centred box of half-width f, clipped to the frame.
gfx::Rect CentredBox(int f, int w, int h) {
  const int g = Round(f * (static_cast<double>(h) / w));
  const gfx::Rect box{w / 2 - f, h / 2 - g, w / 2 + f, h / 2 + g};
  return gfx::Intersect(box, gfx::Rect{0, 0, w, h});
}

// Copies src over the part of `outer` that lies outside `inner` (inner within outer).
void PaintRing(gfx::Bitmap32& dst, const gfx::Bitmap32& src, const gfx::Rect& outer,
               const gfx::Rect& inner) {
  const bool nested = !inner.IsEmpty() && inner.Left >= outer.Left && inner.Top >= outer.Top &&
                      inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
  if (!nested) {
    dst.CopyRect(outer.Left, outer.Top, outer, src);
    return;
  }
  const gfx::Rect strips[] = {
      {outer.Left, outer.Top, outer.Right, inner.Top},
      {outer.Left, inner.Bottom, outer.Right, outer.Bottom},
      {outer.Left, inner.Top, inner.Left, inner.Bottom},
      {inner.Right, inner.Top, outer.Right, inner.Bottom},
  };
  for (const gfx::Rect& r : strips) {
    if (!r.IsEmpty()) dst.CopyRect(r.Left, r.Top, r, src);
  }
}

}  // namespace

// Worker thread. The box grows by d pixels on each side per frame.
void TTransThread::PlayBoxOut() {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, TransitionSteps.load());
  const int d = std::max(1, w / s);
  const int e = w / 2;
  for (int f = d; f < e + d; f += d) {
    if (StopRequested()) break;
    BeginFrame();
    SrcRect = DestRect = CentredBox(f, w, h);
    CopyNewToCanvas();
    if (f + d < e + d) WaitFrame();
  }
}

// Worker thread. The old picture stays inside a box that shrinks by d pixels on each side
// per frame; the new one fills the rest. Each frame shows the whole of Scratch.
void TTransThread::PlayBoxIn() {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, TransitionSteps.load());
  const int d = w / s;
  const int step = d > 0 ? d : 1;
  const int e = w / 2;
  const gfx::Rect frame{0, 0, w, h};
  // Scratch only changes where the box shrank since the last frame, so that ring is all
  // that gets the new picture; the result is the same as composing each frame afresh.
  gfx::Rect previous = frame;
  Scratch.CopyRect(0, 0, frame, NewFrame);
  bool old_drawn = false;
  for (int f = e; f > 0; f -= step) {
    if (StopRequested()) break;
    BeginFrame();
    const gfx::Rect box = CentredBox(f, w, h);
    if (!old_drawn) {
      Scratch.CopyRect(box.Left, box.Top, box, OldFrame);
      old_drawn = true;
    } else {
      PaintRing(Scratch, NewFrame, previous, box);
    }
    previous = box;
    SrcRect = DestRect = frame;
    CopyScratchToCanvas();
    if (f - step > 0) WaitFrame();
  }
}

}  // namespace trans
