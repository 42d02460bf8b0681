// Effects 103 to 114: the new picture, or its halves or quarters, stretched into
// rectangles that grow until they fill their place.
#include <algorithm>
#include <vector>

#include "trans/Engine.h"
#include "trans/TransThread.h"
#include "trans/Zoom.h"

namespace trans {

// Worker thread. Each frame every zoom draws its part of the new frame, stretched by the
// frame's own filter and draw mode, into Scratch, and only that rectangle goes to the
// canvas: outside the zooms the old picture stays until they cover it.
void TTransThread::PlayZoomEffect(int index) {
  const int steps = std::max(1, TransitionSteps.load());
  std::vector<TZoom> zooms = MakeZoomEffect(index, FrameWidth, FrameHeight, steps, NewFrame);
  if (zooms.empty()) return;
  const gfx::Rect frame = NewFrame.BoundsRect();
  for (;;) {
    BeginFrame();
    bool more = false;
    for (TZoom& zoom : zooms) {
      if (zoom.Step()) more = true;
      // A zoom still of zero width or height has nothing to show yet.
      if (!zoom.DestRect.IsEmpty() && !zoom.SrcRect.IsEmpty())
        Scratch.DrawStretched(zoom.DestRect, zoom.SrcRect, NewFrame);
      // Rounding can put an edge a pixel outside the frame; the canvas only ever gets
      // what Scratch holds.
      SrcRect = DestRect = gfx::Intersect(zoom.DestRect, frame);
      CopyScratchToCanvas();
    }
    if (!more || StopRequested()) return;
    WaitFrame();
  }
}

}  // namespace trans
