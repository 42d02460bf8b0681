#include "trans/EllipseGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trans {

namespace {

int CeilInt(double v) { return static_cast<int>(std::ceil(v)); }
int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

// Corner ellipse of the second phase: shrinks from the full size to nothing while the
// counter runs from 0.9 to about 1.4 times the step count.
int ShrinkingCorner(int size, int i, int s) {
  return std::max(0, size - CeilInt((i - 0.9 * s) * (static_cast<double>(size) / s) * 2));
}

}  // namespace

EllipseFrame EllipseFrameAt(int index, int i, int w, int h, int s) {
  if (s < 1) s = 1;
  EllipseFrame f;
  f.Counter = i;
  f.Bounds = gfx::Rect{0, 0, w, h};
  const int cw = CeilInt(static_cast<double>(w) / s);
  const int ch = CeilInt(static_cast<double>(h) / s);
  const int hw = w / 2;
  const int hh = h / 2;
  const double grow_frames = s / 1.5;
  const double edge_frames = 1.5 * s;

  switch (index) {
    case 1:  // "Ellipse Out"
      if (i > 0) {
        f.HasRegion = true;
        f.Shape = {hw - i * cw, hh - i * ch, hw + i * cw, hh + i * ch, w, h};
      }
      f.Done = i > grow_frames;
      return f;
    case 2: {  // "Ellipse In": the counter goes through the ellipse size and back
      const int l = RoundInt(grow_frames - i);
      f.HasRegion = true;
      f.Invert = true;
      f.Shape = {hw - l * cw, hh - l * ch, hw + l * cw, hh + l * ch, w, h};
      f.Counter = RoundInt(grow_frames - l);
      f.Done = f.Counter > grow_frames;
      return f;
    }
    case 3:  // "Ellipse From Left"
      if (i > 0) {
        f.HasRegion = true;
        if (i * cw <= w) {
          f.Shape = {-i * cw, 0, std::min(w, i * cw), h + 1, w, h};
        } else {
          // One column past the frame: a rounded region leaves out its right column, and
          // ending at w would keep the frame's last column old until the final copy.
          f.SecondPhase = true;
          f.Shape = {-w, 0, w + 1, h + 1, ShrinkingCorner(w, i, s), ShrinkingCorner(h, i, s)};
        }
      }
      f.Done = i > edge_frames;
      return f;
    case 4:  // "Ellipse From Right"
      if (i > 0) {
        f.HasRegion = true;
        if (i * cw <= w) {
          f.Shape = {w - std::min(w, i * cw), 0, w + i * cw, h + 1, w, h};
        } else {
          f.SecondPhase = true;
          f.Shape = {0, 0, 2 * w, h + 1, ShrinkingCorner(w, i, s), ShrinkingCorner(h, i, s)};
        }
      }
      f.Done = i > edge_frames;
      return f;
    case 5: {  // "Ellipse From Up" works on a frame one line taller
      const int h1 = h + 1;
      const int ch1 = CeilInt(static_cast<double>(h1) / s);
      f.Bounds = gfx::Rect{0, 0, w, h1};
      if (i > 0) {
        f.HasRegion = true;
        if (i * ch1 <= h1) {
          f.Shape = {0, -i * ch1, w + 1, std::min(h1, i * ch1), w, h1};
        } else {
          f.SecondPhase = true;
          f.Shape = {0, -h1, w + 1, h1, ShrinkingCorner(w, i, s), ShrinkingCorner(h1, i, s)};
        }
      }
      f.Done = i > edge_frames;
      return f;
    }
    case 6:  // "Ellipse From Bottom": the phase switch is decided by the width
      if (i > 0) {
        f.HasRegion = true;
        if (i * cw <= w) {
          f.Shape = {0, h - std::min(h, i * ch), w + 1, h + i * ch, w, h};
        } else {
          f.SecondPhase = true;
          f.Shape = {0, 0, w + 1, 2 * h, ShrinkingCorner(w, i, s), ShrinkingCorner(h, i, s)};
        }
      }
      f.Done = i > edge_frames;
      return f;
    default:
      f.Done = true;
      return f;
  }
}

gfx::Region RegionOf(const EllipseFrame& frame) {
  if (!frame.HasRegion) return gfx::Region();
  RoundRectShape r = frame.Shape;
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  const gfx::Region shape =
      gfx::Region::FromRoundRect(r.Left, r.Top, r.Right, r.Bottom, r.CornerW, r.CornerH);
  const gfx::Region bounds = gfx::Region::FromRect(frame.Bounds);
  return gfx::Region::Combine(bounds, shape,
                              frame.Invert ? gfx::RegionOp::kXor : gfx::RegionOp::kAnd);
}

}  // namespace trans
