#include "trans/TransThread.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "trans/Engine.h"
#include "trans/Random.h"

namespace trans {

namespace {

// The last worker's three frames, kept for the next one: a fresh 4K frame costs page
// faults and zeroing on every transition, and the screen's size seldom changes.
struct KeptFrames {
  std::mutex lock;
  gfx::Bitmap32 new_frame, old_frame, scratch;
};

KeptFrames& Kept() {
  static KeptFrames kept;
  return kept;
}

// b as a fresh bitmap of that size would be (zeroed, default drawing settings), in the
// memory it already has when that is large enough.
void Renew(gfx::Bitmap32& b, int width, int height) {
  b.SetDrawMode(gfx::DrawMode::kOpaque);
  b.SetMasterAlpha(255);
  b.SetFilter(gfx::StretchFilter::kNearest);
  b.SetSize(width, height);
}

}  // namespace

TTransThread::TTransThread(int effect, gfx::Canvas& canvas, const gfx::Bitmap32& frame, int delay,
                           Synchronizer& sync)
    : Effect(effect), Canvas(&canvas), Delay(delay), sync_(sync) {
  {
    KeptFrames& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    NewFrame = std::exchange(kept.new_frame, gfx::Bitmap32());
    OldFrame = std::exchange(kept.old_frame, gfx::Bitmap32());
    Scratch = std::exchange(kept.scratch, gfx::Bitmap32());
  }
  NewFrame.Assign(frame);  // pixels and drawing settings
  FrameWidth = frame.Width();
  FrameHeight = frame.Height();
  Renew(OldFrame, FrameWidth, FrameHeight);
  canvas.ReadRect(gfx::Rect{0, 0, FrameWidth, FrameHeight}, OldFrame);
  Renew(Scratch, FrameWidth, FrameHeight);
}

void TTransThread::KeepFrames() {
  KeptFrames& kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.new_frame = std::exchange(NewFrame, gfx::Bitmap32());
  kept.old_frame = std::exchange(OldFrame, gfx::Bitmap32());
  kept.scratch = std::exchange(Scratch, gfx::Bitmap32());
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
  KeepFrames();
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
  if (WaitHook) WaitHook();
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

void TTransThread::StretchNewToCanvas(const gfx::Rect& dst_rect, const gfx::Rect& src_rect) {
  if (NewFrame.GetDrawMode() == gfx::DrawMode::kOpaque) {
    sync_.Run(
        [&] { Canvas->StretchCopyVia(dst_rect, NewFrame, src_rect, NewFrame.Filter(), Scratch); });
    return;
  }
  // Blending depends on what Scratch holds there: only the detour gives that picture.
  Scratch.DrawStretched(dst_rect, src_rect, NewFrame);
  SrcRect = DestRect = gfx::Intersect(dst_rect, NewFrame.BoundsRect());
  CopyScratchToCanvas();
}

void TTransThread::ShowScratchFrame() {
  sync_.Run([this] { Canvas->ShowWholeFrame(Scratch); });
}

}  // namespace trans
