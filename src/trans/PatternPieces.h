#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/Rect.h"

namespace trans {

// How a random-pattern wipe cuts the frame (1 = "Random Horizontal Lines",
// 2 = "Random Vertical Lines", 3 = "Random Rectangles", 4 = "Random Ellipses",
// 5 = "Random Large Ellipses").
struct PatternPlan {
  int Index = 0;
  int D = 1;           // number of lines, or grid divisions (cells are (D+1) x (D+1))
  int Quota = 1;       // pieces painted per frame
  int PieceCount = 0;  // lines, or grid cells
  bool Ellipses = false;
};

// D never drops below 1: a frame too small for the divisions would divide by zero.
PatternPlan PlanPattern(int index, int w, int h, int steps);

// The rectangle of piece `piece`: a line, a cell, or the box an ellipse is inscribed in
// (twice a cell, centred on the grid point). Not clipped to the frame.
gfx::Rect PieceRect(const PatternPlan& plan, int piece, int w, int h);

// Mixes the list in place: for k = 0..n-1 exchange entries k and random(n).
template <typename Random>
void ShufflePieces(std::vector<int>& pieces, Random&& random) {
  const int n = static_cast<int>(pieces.size());
  for (int k = 0; k < n; ++k) std::swap(pieces[k], pieces[random(n)]);
}

// Hands out the shuffled pieces from the end of the list, a quota per frame.
class PatternDeck {
 public:
  PatternDeck(std::vector<int> shuffled, int quota) : pieces_(std::move(shuffled)), quota_(quota) {}

  // The pieces of the next frame; sets done once the last one has been taken.
  std::vector<int> NextFrame();
  bool Done() const { return done_; }

 private:
  std::vector<int> pieces_;
  int quota_;
  bool done_ = false;
};

// The cap on frames the pattern loop never reaches in practice; 64-bit because steps
// cubed outgrows an int on wide screens.
inline int64_t PatternFrameCap(int steps) { return static_cast<int64_t>(steps) * steps * steps; }

}  // namespace trans
