// Effects 103 to 114: the new picture, or its halves or quarters, stretched into
// rectangles that grow until they fill their place.
#include <algorithm>
#include <vector>

#include "trans/Engine.h"
#include "trans/TransThread.h"
#include "trans/Zoom.h"

namespace trans {

// Worker thread. Each frame every zoom draws its part of the new frame, stretched by the
// frame's own filter and draw mode, into Scratch (or, for an opaque frame, straight onto
// the canvas where it can), and only that rectangle goes to the canvas: outside the zooms
// the old picture stays until they cover it.
void TTransThread::PlayZoomEffect(int index) {
  const int steps = std::max(1, Steps());
  std::vector<TZoom> zooms = MakeZoomEffect(index, FrameWidth, FrameHeight, steps, NewFrame);
  if (zooms.empty()) return;
  for (;;) {
    BeginFrame();
    bool more = false;
    for (TZoom& zoom : zooms) {
      if (zoom.Step()) more = true;
      // Rounding can put an edge a pixel outside the frame; the canvas only ever gets the
      // part inside it. A zoom still of zero width or height draws nothing yet.
      StretchNewToCanvas(zoom.DestRect, zoom.SrcRect);
    }
    if (!more || StopRequested()) return;
    WaitFrame();
  }
}

}  // namespace trans
