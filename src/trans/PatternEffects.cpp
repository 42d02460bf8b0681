// Random pattern wipes: the frame is cut into lines, cells or overlapping ellipses, which
// are painted into Scratch in a shuffled order, a quota per frame.
#include <algorithm>
#include <numeric>
#include <vector>

#include "gfx/Region.h"
#include "trans/Engine.h"
#include "trans/PatternPieces.h"
#include "trans/Random.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. index 1..5: horizontal lines, vertical lines, rectangles, ellipses,
// large ellipses.
void TTransThread::PlayPatternEffect(int index) {
  const int w = FrameWidth;
  const int h = FrameHeight;
  const int s = std::max(1, Steps());
  const gfx::Rect frame{0, 0, w, h};
  const PatternPlan plan = PlanPattern(index, w, h, s);

  std::vector<int> pieces(plan.PieceCount);
  std::iota(pieces.begin(), pieces.end(), 0);
  ShufflePieces(pieces, [](int n) { return Random(n); });
  PatternDeck deck(std::move(pieces), plan.Quota);

  Scratch.CopyRect(0, 0, frame, OldFrame);
  const int64_t cap = PatternFrameCap(s);
  for (int64_t i = 0; !StopRequested() && !deck.Done(); ++i) {
    if (i >= cap || engine_.TransitionSkip()) break;
    BeginFrame();
    // Painting the pieces one by one gives the same pixels as painting their union.
    for (int piece : deck.NextFrame()) {
      const gfx::Rect r = PieceRect(plan, piece, w, h);
      if (plan.Ellipses) {
        gfx::CopyClipped(Scratch, NewFrame,
                         gfx::Region::FromEllipse(r.Left, r.Top, r.Right, r.Bottom));
      } else {
        const gfx::Rect c = gfx::Intersect(r, frame);
        if (!c.IsEmpty()) Scratch.CopyRect(c.Left, c.Top, c, NewFrame);
      }
    }
    SrcRect = DestRect = frame;
    CopyScratchToCanvas();
    if (!deck.Done()) WaitFrame();
  }
}

}  // namespace trans
