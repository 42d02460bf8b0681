#include "trans/TransThread.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "trans/Engine.h"
#include "trans/Random.h"

namespace trans {

TTransThread::TTransThread(int effect, gfx::Canvas& canvas, const gfx::Bitmap32& frame, int delay,
                           Synchronizer& sync)
    : Effect(effect), Canvas(&canvas), Delay(delay), sync_(sync) {
  NewFrame.Assign(frame);  // pixels and drawing settings
  FrameWidth = frame.Width();
  FrameHeight = frame.Height();
  OldFrame.SetSize(FrameWidth, FrameHeight);
  canvas.ReadRect(gfx::Rect{0, 0, FrameWidth, FrameHeight}, OldFrame);
  Scratch.SetSize(FrameWidth, FrameHeight);
}

void TTransThread::Execute() {
  try {
    if (Effect < 0 || Effect > 120) Effect = Random(120) + 1;
    SrcRect = DestRect = gfx::Rect{};
    if (Effect != 0) PlayCatalogueEffect(Effect);
    if (FrameHook) FrameHook(Event::kEffectDone);
    // Also after a stop: whatever the effect left behind, the new picture ends up exact.
    if (!TransitionNoFinalCopy.load()) {
      SrcRect = DestRect = gfx::Rect{0, 0, FrameWidth, FrameHeight};
      CopyNewToCanvas();
    }
  } catch (...) {
    // A failed effect simply ends where it was; the clean-up below still runs.
  }
  NewFrame = gfx::Bitmap32();
  OldFrame = gfx::Bitmap32();
  Scratch = gfx::Bitmap32();
  // Only the transition this worker belongs to is cleared.
  TTransThread* self = this;
  if (CurrentTransition.compare_exchange_strong(self, nullptr)) TransitionBusy.store(false);
}

bool TTransThread::StopRequested() {
  return TransitionAbort.load() || TransitionSkip.load() || TransitionSuperseded.load();
}

void TTransThread::BeginFrame() {
  FrameStartTick.store(TickCount());
  TransitionFrames.fetch_add(1);
  if (FrameHook) FrameHook(Event::kFrameBegin);
}

void TTransThread::WaitFrame() {
  const uint32_t start = FrameStartTick.load();
  for (;;) {
    const int32_t elapsed = static_cast<int32_t>(TickCount() - start);
    // |elapsed| as a 64-bit value: INT32_MIN has no 32-bit absolute value.
    if (std::llabs(static_cast<long long>(elapsed)) >= Delay) return;
    if (StopRequested()) return;
    if (Delay > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    else
      std::this_thread::yield();
  }
}

void TTransThread::CopyToCanvas(const gfx::Bitmap32& source) {
  // An empty rectangle draws nothing: save the round trip to the canvas's thread.
  if (SrcRect.IsEmpty() || DestRect.IsEmpty()) return;
  sync_.Run([this, &source] { Canvas->CopyRect(DestRect, source, SrcRect); });
}

void TTransThread::CopyNewToCanvas() { CopyToCanvas(NewFrame); }
void TTransThread::CopyOldToCanvas() { CopyToCanvas(OldFrame); }
void TTransThread::CopyScratchToCanvas() { CopyToCanvas(Scratch); }

}  // namespace trans
