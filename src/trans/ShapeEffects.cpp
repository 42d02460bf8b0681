// Shape wipes: each frame paints the new picture into Scratch through a union of
// triangles; painted areas accumulate and every frame shows the whole of Scratch.
#include <algorithm>

#include "gfx/Region.h"
#include "trans/Engine.h"
#include "trans/RegionPainter.h"
#include "trans/ShapeGeometry.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. index 1..19, see ShapeTriangles.
void TTransThread::PlayShapeEffect(int index) {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, Steps());
  const int grow_frames = TrianglesGrowFrames(s);
  const gfx::Rect frame{0, 0, w, h};
  Scratch.CopyRect(0, 0, frame, OldFrame);
  RegionPainter painter;
  int grid_drawn = -1;  // counter of the grid wipe's last frame
  for (int i = 0; i <= s && !StopRequested(); ++i) {
    BeginFrame();
    if (index == kShapeTriangles) {
      // The grid of triangles is drawn once more at its largest size and then ends.
      if (i > grow_frames) i = s + 1;
      for (const auto& strip : GridGrowth(grid_drawn, i, w, h, s))
        gfx::CopyClipped(Scratch, NewFrame, gfx::Region::FromPolygon(strip));
      grid_drawn = i;
    } else {
      painter.Paint(Scratch, NewFrame, RegionOfTriangles(ShapeTriangles(index, i, w, h, s)));
    }
    SrcRect = DestRect = frame;
    CopyScratchToCanvas();
    if (i < s) WaitFrame();
  }
}

}  // namespace trans
