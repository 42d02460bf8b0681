// Line drop wipes: one band paints the new picture in, and the line of the new picture at
// the band's leading edge is stretched over everything the band has not reached yet.
#include <algorithm>

#include "trans/Engine.h"
#include "trans/Fold.h"
#include "trans/Rounding.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. index 1..4: from right, from left, from bottom, from up.
void TTransThread::PlayLineDropEffect(int index) {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, Steps());
  const double step_x = static_cast<double>(w) / s;
  const double step_y = static_cast<double>(h) / s;
  const bool horizontal = index == 1 || index == 2;

  TFold band;
  switch (index) {
    case 1:
      band.Init(0, 0, Ceil(step_x), h, s, step_x, 0, NewFrame);
      break;
    case 2:
      band.Init(w, 0, -Ceil(step_x), h, s, -step_x, 0, NewFrame);
      break;
    case 3:
      band.Init(0, 0, w, Ceil(step_y), s, 0, step_y, NewFrame);
      break;
    case 4:
      band.Init(0, h, w, -Ceil(step_y), s, 0, -step_y, NewFrame);
      break;
    default:
      return;
  }

  for (;;) {
    BeginFrame();
    // The band's last step is left to the engine's final copy.
    if (!band.Step() || StopRequested()) break;
    SrcRect = band.SrcRect;
    DestRect = band.DestRect;
    CopyNewToCanvas();

    const int extent = horizontal ? w : h;
    if (extent > 0) {
      const int p = Round(horizontal ? band.X : band.Y);
      // The smeared line is read from inside the frame even when rounding puts the edge
      // on the far border (tiny steps), so no pixel outside the picture is stretched in.
      const int line = std::clamp(p, 0, extent - 1);
      const int lo = std::clamp(p, 0, extent);
      switch (index) {
        case 1:
          DestRect = gfx::Rect{lo, 0, w, h};
          SrcRect = gfx::Rect{line, 0, line + 1, h};
          break;
        case 2:
          DestRect = gfx::Rect{0, 0, lo, h};
          SrcRect = gfx::Rect{line, 0, line + 1, h};
          break;
        case 3:
          DestRect = gfx::Rect{0, lo, w, h};
          SrcRect = gfx::Rect{0, line, w, line + 1};
          break;
        default:
          DestRect = gfx::Rect{0, 0, w, lo};
          SrcRect = gfx::Rect{0, line, w, line + 1};
          break;
      }
      CopyNewToCanvas();
    }
    WaitFrame();
  }
}

}  // namespace trans
