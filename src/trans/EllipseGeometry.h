#pragma once

#include "gfx/Rect.h"
#include "gfx/Region.h"

namespace trans {

// A rounded rectangle (corner ellipse CornerW x CornerH) as the ellipse wipes describe
// it, before any clipping.
struct RoundRectShape {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int CornerW = 0;
  int CornerH = 0;
  bool operator==(const RoundRectShape&) const = default;
};

// What one frame of an ellipse wipe paints.
struct EllipseFrame {
  bool HasRegion = false;  // false: nothing is painted in this frame
  RoundRectShape Shape;
  // true: the region is Bounds exclusive-or Shape ("Ellipse In"); false: Shape ∩ Bounds.
  bool Invert = false;
  gfx::Rect Bounds;
  int Counter = 0;           // the frame counter after this frame's own recomputation
  bool Done = false;         // this is the last frame
  bool SecondPhase = false;  // the edge wipes fill their corners in
};

// Frame `i` of ellipse wipe `index` (1 = "Ellipse Out" .. 6 = "Ellipse From Bottom") on a
// w x h frame played in `steps` steps. Pure geometry.
EllipseFrame EllipseFrameAt(int index, int i, int w, int h, int steps);

// The region the frame paints through (empty when it has none). Reversed corners are
// put in order first, as the rounded-rectangle call of the platform does.
gfx::Region RegionOf(const EllipseFrame& frame);

}  // namespace trans
