// Placeholder until this family is written: plays nothing, so the engine's final copy
// shows the new frame at once. Replaced by the family's real worker.
#include "trans/TransThread.h"

namespace trans {

void TTransThread::PlaySpiralSweep(int index) { (void)index; }

}  // namespace trans
