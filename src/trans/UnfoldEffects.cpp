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
      UnfoldBands(index, FrameWidth, FrameHeight, std::max(1, TransitionSteps.load()));
  if (specs.empty()) return;

  std::vector<TFold> bands(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const UnfoldBand& b = specs[i];
    bands[i].Init(b.X, b.Y, b.SizeX, b.SizeY, b.Steps, b.StepX, b.StepY, NewFrame);
  }

  for (;;) {
    BeginFrame();
    bool more = false;
    for (TFold& band : bands) {
      // A band with no steps left keeps the rectangle it already painted; copying it
      // again would change nothing on the canvas, so it costs no round trip.
      const bool moved = band.StepsLeft > 0;
      if (band.Step()) more = true;
      if (!moved) continue;
      SrcRect = band.SrcRect;
      DestRect = band.DestRect;
      CopyNewToCanvas();
    }
    // The stop flags are checked after drawing: the frame begun is always completed.
    if (!more || StopRequested()) break;
    WaitFrame();
  }
}

}  // namespace trans
