// Spiral sweeps: a box of an eighth of the frame runs a rectangular spiral and copies the
// new picture wherever it passes.
#include <algorithm>

#include "trans/Engine.h"
#include "trans/SpiralPath.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. index 1: from the centre outward; 2: from the edge inward.
void TTransThread::PlaySpiralSweep(int index) {
  const int s = std::max(1, Steps());
  SpiralPath path(index == 1, FrameWidth, FrameHeight, s);
  // A cap on frames keeps a degenerate frame (the box never reaching its end) finite.
  const int64_t max_frame = 4 * static_cast<int64_t>(s);
  for (int64_t i = 0; i <= max_frame && !StopRequested(); ++i) {
    BeginFrame();
    SrcRect = DestRect = path.Box();
    CopyNewToCanvas();
    path.Move();
    // The position that ends the sweep is not drawn: the final copy completes it.
    if (path.Done()) break;
    WaitFrame();
  }
}

}  // namespace trans
