#pragma once

#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace trans {

// A rectangle of the frame that grows (or shrinks) edge by edge, showing SourceRect of
// the new frame stretched into it. Runs on the worker.
class TZoom {
 public:
  // The first four are whole pixels; each edge then moves by its own step.
  void Init(int x0, int y0, int size_x0, int size_y0, int steps, double step_left, double step_top,
            double step_right, double step_bottom, int source_left, int source_top,
            int source_right, int source_bottom, const gfx::Bitmap32& bitmap);

  // Moves the edges once and takes DestRect/SrcRect; false once the steps are used up.
  // A zoom past its last step changes nothing and keeps its rectangles.
  bool Step();

  int FrameWidth = 0;
  int FrameHeight = 0;
  int StepsLeft = 0;
  double X = 0, Y = 0;
  double SizeX = 0, SizeY = 0;
  double StepLeft = 0, StepRight = 0, StepTop = 0, StepBottom = 0;
  gfx::Rect SourceRect;
  const gfx::Bitmap32* Bitmap = nullptr;
  gfx::Rect DestRect;
  gfx::Rect SrcRect;
};

// The zooms of effect 102 + index (index 1..12) for a w x h frame played in steps
// steps; empty for an index outside the family.
std::vector<TZoom> MakeZoomEffect(int index, int w, int h, int steps, const gfx::Bitmap32& bitmap);

}  // namespace trans
