/*
 * Moves a reveal rectangle across the frame one step at a time. Init stores the start, signed
 * size, per-step motion and frame size. Each Step publishes the rectangle at its current place in
 * SrcRect and DestRect, rounded and clipped to the frame, or empty when OnFrame fails, and then
 * advances it.
 */
#include "trans/Fold.h"

#include <algorithm>

#include "trans/Rounding.h"

namespace trans {

void TFold::Init(int x, int y, int size_x, int size_y, int steps, double step_x, double step_y,
                 const gfx::Bitmap32& bitmap) {
  X = x;
  Y = y;
  SizeX = size_x;
  SizeY = size_y;
  StepX = step_x;
  StepY = step_y;
  StepsLeft = steps;
  Bitmap = &bitmap;
  FrameWidth = bitmap.Width();
  FrameHeight = bitmap.Height();
  SrcRect = DestRect = gfx::Rect{};
}

bool TFold::Step() {
  if (StepsLeft <= 0) return false;
  --StepsLeft;
  // With 3 steps, the calls return true, true, then false on the call that still takes the third
  // rectangle.
  const bool more = StepsLeft > 0;

  const double x2 = X + SizeX;
  const double y2 = Y + SizeY;
  // min and max of the two ends accept negative sizes; for example, X = 100 and SizeX = -30 give
  // columns 70..100.
  gfx::Rect r{Round(std::min(X, x2)), Round(std::min(Y, y2)), Round(std::max(X, x2)),
              Round(std::max(Y, y2))};
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, FrameWidth);
  r.Bottom = std::min(r.Bottom, FrameHeight);

  SrcRect = DestRect = OnFrame() ? r : gfx::Rect{};

  X += StepX;
  Y += StepY;
  return more;
}

bool TFold::OnFrame() const {
  auto on = [](double v, int limit) { return v >= 0 && v <= limit; };
  return (on(X, FrameWidth) || on(X + SizeX, FrameWidth)) &&
         (on(Y, FrameHeight) || on(Y + SizeY, FrameHeight));
}

}  // namespace trans
