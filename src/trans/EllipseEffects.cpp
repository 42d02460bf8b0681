// Ellipse wipes: the new picture is painted into Scratch through a rounded region that
// grows from the centre, closes in on it, or grows from one edge; what earlier frames
// painted stays, and every frame shows the whole of Scratch.
#include <algorithm>

#include "gfx/Region.h"
#include "trans/EllipseGeometry.h"
#include "trans/Engine.h"
#include "trans/RegionPainter.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. index 1..6: out, in, from left, from right, from up, from bottom.
void TTransThread::PlayEllipseEffect(int index) {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, Steps());
  const gfx::Rect frame{0, 0, w, h};
  Scratch.CopyRect(0, 0, frame, OldFrame);
  RegionPainter painter;
  int i = 0;
  bool done = false;
  while (!StopRequested() && !done) {
    BeginFrame();
    const EllipseFrame f = EllipseFrameAt(index, i, w, h, s);
    if (f.HasRegion) painter.Paint(Scratch, NewFrame, RegionOf(f));
    done = f.Done;
    i = f.Counter + 1;
    SrcRect = DestRect = frame;
    CopyScratchToCanvas();
    if (!done) WaitFrame();
  }
}

}  // namespace trans
