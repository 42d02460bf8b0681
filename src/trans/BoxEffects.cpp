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

// Turns `scratch` from the new picture with the old one inside `previous` into the new
// picture with the old one inside `box`. A box within the previous one (the usual case:
// the box only shrinks) needs just the ring between the two.
void ShrinkOldBox(gfx::Bitmap32& scratch, const gfx::Bitmap32& new_frame,
                  const gfx::Bitmap32& old_frame, const gfx::Rect& previous, const gfx::Rect& box) {
  const bool nested = !box.IsEmpty() && box.Left >= previous.Left && box.Top >= previous.Top &&
                      box.Right <= previous.Right && box.Bottom <= previous.Bottom;
  if (!nested) {
    if (!previous.IsEmpty()) scratch.CopyRect(previous.Left, previous.Top, previous, new_frame);
    if (!box.IsEmpty()) scratch.CopyRect(box.Left, box.Top, box, old_frame);
    return;
  }
  const gfx::Rect strips[] = {
      {previous.Left, previous.Top, previous.Right, box.Top},
      {previous.Left, box.Bottom, previous.Right, previous.Bottom},
      {previous.Left, box.Top, box.Left, box.Bottom},
      {box.Right, box.Top, previous.Right, box.Bottom},
  };
  for (const gfx::Rect& r : strips) {
    if (!r.IsEmpty()) scratch.CopyRect(r.Left, r.Top, r, new_frame);
  }
}

}  // namespace

// Worker thread. The box grows by d pixels on each side per frame.
void TTransThread::PlayBoxOut() {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, Steps());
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
  const int s = std::max(1, Steps());
  const int d = w / s;
  const int step = d > 0 ? d : 1;
  const int e = w / 2;
  const gfx::Rect frame{0, 0, w, h};
  // Scratch only changes where the box shrank since the last frame, so that ring is all
  // that gets the new picture; the result is the same as composing each frame afresh.
  Scratch.CopyRect(0, 0, frame, NewFrame);
  gfx::Rect previous;  // where Scratch holds the old picture
  for (int f = e; f > 0; f -= step) {
    if (StopRequested()) break;
    BeginFrame();
    const gfx::Rect box = CentredBox(f, w, h);
    ShrinkOldBox(Scratch, NewFrame, OldFrame, previous, box);
    previous = box;
    SrcRect = DestRect = frame;
    CopyScratchToCanvas();
    if (f - step > 0) WaitFrame();
  }
}

}  // namespace trans
