/*
 * TZoom keeps a rectangle as real-valued position and size and moves each edge by its own step per
 * frame. Init stores the whole-pixel start, the four edge steps, the part of the bitmap to show
 * and the step count, and clears both output rectangles. Step then moves the edges once, rounds
 * them into DestRect and sets SrcRect to SourceRect. MakeZoomEffect builds the zooms of one
 * effect, all with the same step count, so that they reach their full size on the same step.
 */
#include "trans/Zoom.h"

#include "trans/Rounding.h"

namespace trans {

void TZoom::Init(int x0, int y0, int size_x0, int size_y0, int steps, double step_left,
                 double step_top, double step_right, double step_bottom, int source_left,
                 int source_top, int source_right, int source_bottom, const gfx::Bitmap32& bitmap) {
  FrameWidth = bitmap.Width();
  FrameHeight = bitmap.Height();
  StepsLeft = steps;
  X = x0;
  Y = y0;
  SizeX = size_x0;
  SizeY = size_y0;
  StepLeft = step_left;
  StepTop = step_top;
  StepRight = step_right;
  StepBottom = step_bottom;
  SourceRect = gfx::MakeRect(source_left, source_top, source_right, source_bottom);
  Bitmap = &bitmap;
  DestRect = gfx::Rect{};
  SrcRect = gfx::Rect{};
}

bool TZoom::Step() {
  if (StepsLeft <= 0) return false;
  --StepsLeft;
  X += StepLeft;
  Y += StepTop;
  // Size changes by right step minus left step, so the right edge ends up moving by StepRight; for
  // Zoom In on a 100-wide frame in 10 steps: X += -5, SizeX += 10, and after 10 steps X = 0, SizeX
  // = 100.
  SizeX += StepRight - StepLeft;
  SizeY += StepBottom - StepTop;
  // Each edge is rounded on its own rather than the size, so a zoom's width can differ by one
  // pixel from its real size.
  DestRect = gfx::MakeRect(Round(X), Round(Y), Round(X + SizeX), Round(Y + SizeY));
  SrcRect = SourceRect;
  // The step that uses up the last count returns false, but its rectangles are already set and
  // still get drawn.
  return StepsLeft > 0;
}

std::vector<TZoom> MakeZoomEffect(int index, int w, int h, int steps, const gfx::Bitmap32& bitmap) {
  const double s = steps;
  const int hw = w / 2, hh = h / 2, qw = w / 4, qh = h / 4;
  std::vector<TZoom> zooms;
  auto add = [&](int x0, int y0, int sx0, int sy0, double l, double t, double r, double b,
                 int src_l, int src_t, int src_r, int src_b) {
    TZoom& z = zooms.emplace_back();
    z.Init(x0, y0, sx0, sy0, steps, l, t, r, b, src_l, src_t, src_r, src_b, bitmap);
  };
  switch (index) {
    case 1:  // Zoom In
      // At 100 x 80 in 10 steps: starts as an empty point at (50, 40); each step moves the edges
      // by -5, -4, +5 and +4, reaching (0, 0, 100, 80).
      add(hw, hh, 0, 0, -w / 2.0 / s, -h / 2.0 / s, w / 2.0 / s, h / 2.0 / s, 0, 0, w, h);
      break;
    case 2:  // Zoom From Up Left
      add(0, 0, 0, 0, 0, 0, w / s, h / s, 0, 0, w, h);
      break;
    case 3:  // Zoom From Up Right
      add(w, 0, 0, 0, -w / s, 0, 0, h / s, 0, 0, w, h);
      break;
    case 4:  // Zoom From Bottom Left
      add(0, h, 0, 0, 0, -h / s, w / s, 0, 0, 0, w, h);
      break;
    case 5:  // Zoom From Bottom Right
      add(w, h, 0, 0, -w / s, -h / s, 0, 0, 0, 0, w, h);
      break;
    case 6:  // Zoom From Left
      add(0, 0, 0, h, 0, 0, w / s, 0, 0, 0, w, h);
      break;
    case 7:  // Zoom From Up
      add(0, 0, w, 0, 0, 0, 0, h / s, 0, 0, w, h);
      break;
    case 8:  // Zoom From Right
      add(w, 0, 0, h, -w / s, 0, 0, 0, 0, 0, w, h);
      break;
    case 9:  // Zoom From Bottom
      add(0, h, w, 0, 0, -h / s, 0, 0, 0, 0, w, h);
      break;
    case 10:  // Zoom Door Close Horizontal
      // Each door grows from its own side at half speed, so both halves meet in the middle on the
      // last step, each showing its half of the picture.
      add(0, 0, 0, h, 0, 0, w / s / 2, 0, 0, 0, hw, h);
      add(w, 0, 0, h, -w / s / 2, 0, 0, 0, hw, 0, w, h);
      break;
    case 11:  // Zoom Door Close Vertical
      add(0, 0, w, 0, 0, 0, 0, h / s / 2, 0, 0, w, hh);
      add(0, h, w, 0, 0, -h / s / 2, 0, 0, 0, hh, w, h);
      break;
    case 12: {  // Quattro Zoom In: each quarter grows from the centre of its own quarter
      // Each quarter grows by a quarter-frame size per step in every direction, from the centre of
      // its own quarter.
      const double dl = -w / 4.0 / s, dt = -h / 4.0 / s, dr = w / 4.0 / s, db = h / 4.0 / s;
      add(qw, qh, 0, 0, dl, dt, dr, db, 0, 0, hw, hh);
      add(qw + hw, qh, 0, 0, dl, dt, dr, db, hw, 0, w, hh);
      add(qw, hh + qh, 0, 0, dl, dt, dr, db, 0, hh, hw, h);
      add(qw + hw, hh + qh, 0, 0, dl, dt, dr, db, hw, hh, w, h);
      break;
    }
    default:
      break;
  }
  return zooms;
}

}  // namespace trans
