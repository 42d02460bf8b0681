#include "trans/TransThread.h"

#include "trans/Catalogue.h"
#include "trans/Engine.h"
#include "trans/Random.h"

namespace trans {

namespace {

// b as a fresh bitmap of that size would be (zeroed, default drawing settings), in the
// memory it already has when that is large enough.
void Renew(gfx::Bitmap32& b, int width, int height) {
  b.SetDrawMode(gfx::DrawMode::kOpaque);
  b.SetMasterAlpha(255);
  b.SetFilter(gfx::StretchFilter::kNearest);
  b.SetSize(width, height);
}

}  // namespace

TTransThread::TTransThread(Engine& engine, int effect, gfx::Canvas& canvas,
                           const gfx::Bitmap32& frame, int delay)
    : Effect(effect), Canvas(&canvas), Delay(delay), engine_(engine), sync_(engine.Sync()) {
  // A fresh 4K frame costs page faults and zeroing on every transition, and the screen's
  // size seldom changes: the last worker's frames are reused.
  engine_.TakeKeptFrames(NewFrame, OldFrame, Scratch);
  NewFrame.Assign(frame);  // pixels and drawing settings
  FrameWidth = frame.Width();
  FrameHeight = frame.Height();
  Renew(OldFrame, FrameWidth, FrameHeight);
  canvas.ReadRect(gfx::Rect{0, 0, FrameWidth, FrameHeight}, OldFrame);
  Renew(Scratch, FrameWidth, FrameHeight);
}

void TTransThread::Execute() {
  try {
    if (Effect < 0 || Effect > kEffectCount) Effect = Random(kEffectCount) + 1;
    SrcRect = DestRect = gfx::Rect{};
    if (Effect != 0) PlayCatalogueEffect(Effect);
    if (FrameHook) FrameHook(Event::kEffectDone);
    // Also after a stop: whatever the effect left behind, the new picture ends up exact.
    if (!engine_.TransitionNoFinalCopy()) {
      SrcRect = DestRect = gfx::Rect{0, 0, FrameWidth, FrameHeight};
      CopyNewToCanvas();
    }
  } catch (...) {
    // A failed effect simply ends where it was; the clean-up below still runs.
  }
  engine_.KeepFrames(NewFrame, OldFrame, Scratch);
  engine_.WorkerEnded(this);
}

bool TTransThread::StopRequested() const { return engine_.StopRequested(); }

int TTransThread::Steps() const { return engine_.TransitionSteps(); }

void TTransThread::BeginFrame() {
  engine_.BeginFrame();
  if (FrameHook) FrameHook(Event::kFrameBegin);
}

void TTransThread::WaitFrame() {
  if (WaitHook) WaitHook();
  engine_.WaitFrame(Delay);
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
