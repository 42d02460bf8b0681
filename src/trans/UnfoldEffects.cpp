// Effects 23..64: reveal bands travel over the frame and paint the new picture in place.
#include <algorithm>
#include <vector>

#include "trans/Engine.h"
#include "trans/Fold.h"
#include "trans/TransThread.h"
#include "trans/UnfoldBands.h"

namespace trans {

// Worker thread.
void TTransThread::PlayUnfoldEffect(int index) {
  const std::vector<UnfoldBand> specs =
      UnfoldBands(index, FrameWidth, FrameHeight, std::max(1, Steps()));
  if (specs.empty()) return;

  std::vector<TFold> bands(specs.size());
  // What each band copied last. Every copy puts the new picture at its own place, so a
  // pixel once painted stays right: a band that moved less than its size only needs the
  // part it uncovered (the quarter boxes of "Unfold From All Corners" would otherwise copy
  // a quarter of the screen every frame).
  std::vector<gfx::Rect> painted(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const UnfoldBand& b = specs[i];
    bands[i].Init(b.X, b.Y, b.SizeX, b.SizeY, b.Steps, b.StepX, b.StepY, NewFrame);
  }

  for (;;) {
    BeginFrame();
    bool more = false;
    for (size_t i = 0; i < bands.size(); ++i) {
      TFold& band = bands[i];
      // A band with no steps left keeps its rectangle, which is on the canvas already.
      const bool moved = band.StepsLeft > 0;
      if (band.Step()) more = true;
      if (!moved || band.DestRect.IsEmpty()) continue;
      const RectPieces fresh = RectMinus(band.DestRect, painted[i]);
      for (int p = 0; p < fresh.Count; ++p) {
        SrcRect = DestRect = fresh.Piece[p];
        CopyNewToCanvas();
      }
      painted[i] = band.DestRect;
    }
    // The stop flags are checked after drawing: the frame begun is always completed.
    if (!more || StopRequested()) break;
    WaitFrame();
  }
}

}  // namespace trans
