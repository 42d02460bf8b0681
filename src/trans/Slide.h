#pragma once

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace trans {

// A sliding strip: shows the content of a fixed rectangle of the picture displaced by an
// offset (X, Y) that moves by (StepX, StepY) per step, clipped to that same rectangle.
// When the offset reaches zero the strip shows its part of the picture in place.
// Runs on the worker thread.
class TSlide {
 public:
  void Init(int x0, int y0, int steps, double step_x, double step_y, int left, int top, int right,
            int bottom, const gfx::Bitmap32& bitmap);

  // Moves the strip one step, then computes DestRect/SrcRect (both empty when nothing of
  // it is visible). Returns whether steps remain; with none left it changes nothing.
  bool Step();

  int FrameWidth = 0;
  int FrameHeight = 0;
  int StepsLeft = 0;
  double X = 0;
  double Y = 0;
  double StepX = 0;
  double StepY = 0;
  int StripLeft = 0;
  int StripRight = 0;
  int StripTop = 0;
  int StripBottom = 0;
  const gfx::Bitmap32* Bitmap = nullptr;
  gfx::Rect DestRect;
  gfx::Rect SrcRect;
};

}  // namespace trans
