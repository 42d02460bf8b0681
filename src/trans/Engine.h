#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "trans/Synchronizer.h"

namespace trans {

class TTransThread;

// Engine state, one transition at a time. Single flags written by one thread and polled
// by the other: every check loads them fresh.
extern std::atomic<bool> TransitionBusy;         // a transition runs (main thread reads)
extern std::atomic<bool> TransitionAbort;        // stop request (main thread writes)
extern std::atomic<bool> TransitionSkip;         // second stop request (presentation keys)
extern std::atomic<bool> TransitionNoFinalCopy;  // leave out the final copy (closing)
extern std::atomic<TTransThread*> CurrentTransition;
extern std::atomic<int> TransitionSteps;
extern std::atomic<uint32_t> FrameStartTick;
// Frames begun by the running (or last) worker: for traces and pace measurements.
extern std::atomic<int> TransitionFrames;

// Set by a new start while it waits for the previous worker, so that worker stops at its
// next check; the public stop flags stay the caller's.
extern std::atomic<bool> TransitionSuperseded;

// Main thread. Replaces the picture on canvas by frame (its top-left at the canvas origin)
// with effect 0..120 (others: a random one). Steps below 1 count as 1. Returns False for
// effect 0 (frame copied at once, on_finished not called) and True when a worker runs;
// on_finished then runs through sync.Post after TransitionBusy has gone False.
// A transition still running is stopped and waited for first (running its synchronised
// copies meanwhile), so its clean-up never touches the new transition's state.
// canvas and sync must outlive the transition; frame may change as soon as this returns.
bool StartTransition(gfx::Canvas& canvas, const gfx::Bitmap32& frame, int effect, int delay,
                     int steps, std::function<void()> on_finished, Synchronizer& sync);

// Main thread. Waits until no worker is left, running the worker's synchronised calls
// meanwhile. Returns False when timeout_ms (>= 0) passed first; -1 waits without limit.
bool WaitForTransitionEnd(int timeout_ms = -1);

// Step count for the slideshow's window width and effect speed 1 (smooth) .. 10 (fast);
// speeds outside that range are clamped. May return 0 for tiny widths (the engine then
// plays one step).
int TransitionStepsFor(int width, int speed);

// 32-bit millisecond tick of a monotonic clock (wraps after about 49 days).
uint32_t TickCount();

}  // namespace trans
