/*
 * Plans the random pattern wipes. PlanPattern picks the division count, piece count and per-frame
 * quota. PieceRect maps a piece number to its line, cell or ellipse box, and PatternDeck deals the
 * shuffled piece numbers out a quota at a time.
 */
#include "trans/PatternPieces.h"

#include <algorithm>

namespace trans {

PatternPlan PlanPattern(int index, int w, int h, int s) {
  PatternPlan p;
  p.Index = index;
  switch (index) {
    case 1:
      p.D = std::min(s, h);
      break;
    case 2:
      p.D = std::min(s, w);
      break;
    case 3:
      p.D = std::min(s, h / 4);
      break;
    case 4:
      p.D = std::min(s, h / 8);
      p.Ellipses = true;
      break;
    default:
      p.D = 10;
      p.Ellipses = true;
      break;
  }
  p.D = std::max(1, p.D);
  if (index <= 2) {
    p.PieceCount = p.D;
    p.Quota = 1;
  } else {
    p.PieceCount = (p.D + 1) * (p.D + 1);
    // Example: index 3 at 1920x1080 with 30 steps gives D = min(30, 270) = 30, 31 * 31 = 961
    // cells, and a quota of (30 / 4) * 4 = 28 per frame.
    p.Quota = index == 5 ? 1 : std::max(1, (p.D / 4) * 4);
  }
  return p;
}

gfx::Rect PieceRect(const PatternPlan& p, int piece, int w, int h) {
  const int d = p.D;
  if (p.Index == 1) return gfx::Rect{0, h * piece / d, w, h * (piece + 1) / d};
  if (p.Index == 2) return gfx::Rect{w * piece / d, 0, w * (piece + 1) / d, h};
  const int x = piece % (d + 1);
  const int y = piece / (d + 1);
  if (!p.Ellipses) return gfx::Rect{w * x / d, h * y / d, w * (x + 1) / d, h * (y + 1) / d};
  return gfx::Rect{w * (x - 1) / d, h * (y - 1) / d, w * (x + 1) / d, h * (y + 1) / d};
}

std::vector<int> PatternDeck::NextFrame() {
  std::vector<int> out;
  while (static_cast<int>(out.size()) < quota_ && !pieces_.empty()) {
    out.push_back(pieces_.back());
    pieces_.pop_back();
  }
  // The call that takes the last pieces already reports done, as does a first call on an empty
  // list.
  if (pieces_.empty()) done_ = true;
  return out;
}

}  // namespace trans
