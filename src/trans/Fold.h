#pragma once

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace trans {

// A moving reveal band: an axis-parallel rectangle anchored at (X, Y) with signed extents
// (SizeX, SizeY), moving by (StepX, StepY) per step. Wherever it lies, the new frame is
// copied to the same place of the canvas, so the band paints the new picture in along
// its path. Runs on the worker thread.
class TFold {
 public:
  void Init(int x, int y, int size_x, int size_y, int steps, double step_x, double step_y,
            const gfx::Bitmap32& bitmap);

  // Takes the band's rectangle at its current place into SrcRect/DestRect, then moves it.
  // Returns whether steps remain; with none left it returns False and changes nothing.
  bool Step();

  // Whether the band at its current place shows: at least one vertical and one horizontal
  // edge lie on the frame (a band overhanging both sides counts as off the frame).
  bool OnFrame() const;

  int FrameWidth = 0;
  int FrameHeight = 0;
  int StepsLeft = 0;
  double X = 0;
  double Y = 0;
  double SizeX = 0;
  double SizeY = 0;
  double StepX = 0;
  double StepY = 0;
  const gfx::Bitmap32* Bitmap = nullptr;
  gfx::Rect SrcRect;
  gfx::Rect DestRect;
};

}  // namespace trans
