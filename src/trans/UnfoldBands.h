#pragma once

#include <vector>

#include "gfx/Rect.h"

namespace trans {

// One reveal band of an unfold, line, sweep or download effect, exactly as handed to
// TFold::Init: anchor corner, signed extents, movement per step and the number of steps.
struct UnfoldBand {
  int X = 0;
  int Y = 0;
  int SizeX = 0;
  int SizeY = 0;
  double StepX = 0;
  double StepY = 0;
  int Steps = 0;
  bool operator==(const UnfoldBand&) const = default;
};

// The bands of effect index + 22 (index 1..42) on a width x height frame played in
// steps steps, in the order they are stepped each frame. Pure geometry, any thread.
// An index outside 1..42 gives no bands; steps below 1 count as 1.
std::vector<UnfoldBand> UnfoldBands(int index, int width, int height, int steps);

// The effects that pace themselves by their own step count derive it from the frame
// and the transition's step count; each is at least 1 so that no band divides by 0.
int UnfoldLinesWidthSteps(int width, int steps);    // 43, 45
int UnfoldLinesHeightSteps(int height, int steps);  // 44, 46, 57..60
int UnfoldSweepSteps(int steps);                    // 61, 62
int UnfoldDownloadSteps(int height, int steps);     // 63, 64

// The part of a that lies outside b, as at most four disjoint rectangles (the strips
// above, below, left and right of their overlap). A band moving less than its own size
// needs only this part copied: the rest is already on the canvas, from the same picture.
struct RectPieces {
  gfx::Rect Piece[4];
  int Count = 0;
};
RectPieces RectMinus(const gfx::Rect& a, const gfx::Rect& b);

}  // namespace trans
