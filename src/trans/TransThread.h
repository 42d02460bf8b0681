#pragma once

#include <cstdint>
#include <functional>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "gfx/Rect.h"
#include "trans/Synchronizer.h"

namespace trans {

class Engine;

// The worker that plays one effect. Family workers are member functions, each defined
// in the source file of its family. Threads: the constructor and the Copy*ToCanvas
// bodies run on the canvas's thread; everything else on the worker.
class TTransThread {
 public:
  // Runs on the caller's thread: copies frame, reads OldFrame back from the canvas. The
  // engine gives the flags, the step count and the frames the last worker kept, and
  // reaches the canvas's thread; it must outlive the worker.
  TTransThread(Engine& engine, int effect, gfx::Canvas& canvas, const gfx::Bitmap32& frame,
               int delay);

  // The worker body: dispatch, final copy, clean-up. Never throws.
  void Execute();

  // Plays effect 1..120 with its family worker (no final copy, no clean-up).
  void PlayCatalogueEffect(int effect);

  // ---- shared by the families ----
  // True when TransitionAbort or TransitionSkip is set (read fresh every call).
  bool StopRequested() const;
  // FrameStartTick := now.
  void BeginFrame();
  // Sleeps until Delay has passed since BeginFrame or a stop is requested.
  void WaitFrame();
  // Synchronised copies of SrcRect of a bitmap to DestRect of the canvas.
  void CopyNewToCanvas();
  void CopyOldToCanvas();
  void CopyScratchToCanvas();
  // Synchronised: the whole of Scratch, opaque, shown on the canvas. The canvas may take
  // Scratch's pixels and leave others of the same size in it, so the caller composes every
  // pixel of Scratch before each call.
  void ShowScratchFrame();
  // Synchronised: src_rect of NewFrame stretched into dst_rect (clipped to the frame) as
  // NewFrame draws itself, through that rect of Scratch, shown on the canvas. When NewFrame
  // draws opaque the canvas may stretch it straight onto what it shows and leave Scratch.
  void StretchNewToCanvas(const gfx::Rect& dst_rect, const gfx::Rect& src_rect);

  // ---- family workers (index within the family) ----
  void PlaySlideEffect(int index);       // 1..22
  void PlayUnfoldEffect(int index);      // 23..64 -> 1..42
  void PlayLineDropEffect(int index);    // 65..68 -> 1..4
  void PlayBoxOut();                     // 69
  void PlayBoxIn();                      // 70
  void PlayEllipseEffect(int index);     // 71..76 -> 1..6
  void PlayShapeEffect(int index);       // 77..95 -> 1..19
  void PlayPatternEffect(int index);     // 96..100 -> 1..5
  void PlaySpiralSweep(int index);       // 101..102 -> 1..2
  void PlayZoomEffect(int index);        // 103..114 -> 1..12
  void PlayFadeEffect(int index);        // 115..116 -> 1..2
  void PlayFadeUnfoldEffect(int index);  // 117..120 -> 1..4
  // The catalogue's table holds one worker type; these pass the index over.
  void PlayBoxOutAt(int index);
  void PlayBoxInAt(int index);

  Synchronizer& Sync() { return sync_; }
  // The engine's step count for this transition (at least 1).
  int Steps() const;

  int Effect = 0;
  gfx::Bitmap32 NewFrame;
  gfx::Bitmap32 OldFrame;
  gfx::Bitmap32 Scratch;
  gfx::Canvas* Canvas = nullptr;
  int Delay = 0;
  int FrameWidth = 0;
  int FrameHeight = 0;
  gfx::Rect SrcRect;
  gfx::Rect DestRect;

  // Hook for tests and the render tool, called on the worker: at the start of every
  // frame, and once when the effect has returned, before the final copy.
  enum class Event { kFrameBegin, kEffectDone };
  std::function<void(Event)> FrameHook;
  // Called on the worker when a finished frame starts its wait: the show's clock moves
  // Delay on from the frame's start there (the last frame of most effects has no wait).
  std::function<void()> WaitHook;

 private:
  void CopyToCanvas(const gfx::Bitmap32& source);
  Engine& engine_;
  Synchronizer& sync_;
};

}  // namespace trans
