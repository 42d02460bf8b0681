#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "trans/Synchronizer.h"

namespace trans {

class TTransThread;

// The worker thread's name (at most 15 characters, as the system keeps them).
inline constexpr char kWorkerThreadName[] = "transition";

// What a start did.
enum class StartResult {
  kShownAtOnce,  // effect 0 (or no memory for a worker): the frame is on the canvas, and
                 // no completion handler will run
  kRunning,      // a worker plays the effect; its completion handler will run
};

// The transition engine: one transition at a time, the flags its owner and its worker
// share, the frames one worker keeps for the next, and the worker's thread, which the
// engine joins (at the next start, a wait, Stop, or its own end).
//
// Threads: construct, start, wait, stop and destroy on the canvas's thread (the main
// thread). The flags are read fresh on every call from either thread; the stop flags are
// written by the owner, the others by the engine.
class Engine {
 public:
  // sync must outlive the engine.
  explicit Engine(Synchronizer& sync);
  // Ends a running transition as Stop does.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Replaces the picture on canvas by frame (its top-left at the canvas origin) with effect
  // 0..120 (others: a random one). Steps below 1 count as 1. kRunning: on_finished then
  // runs through the synchronizer's Post after TransitionBusy has gone False, unless the
  // engine has ended first. A transition still running is stopped and waited for first
  // (its synchronised copies run meanwhile), so its clean-up never touches the new
  // transition's state. canvas must outlive the transition; frame may change as soon as
  // this returns.
  [[nodiscard]] StartResult StartTransition(gfx::Canvas& canvas, const gfx::Bitmap32& frame,
                                            int effect, int delay, int steps,
                                            std::function<void()> on_finished);

  // Waits until no worker is left, running the worker's synchronised calls meanwhile.
  // False when timeout_ms (>= 0) passed first; -1 waits without limit.
  [[nodiscard]] bool WaitForTransitionEnd(int timeout_ms = -1);

  // Ends a running transition at its next check (its final copy is made unless
  // TransitionNoFinalCopy is set) and waits for its thread. The owner's stop flags stay
  // as they are.
  void Stop();

  // ---- the engine's state, by its names ----
  bool TransitionBusy() const { return busy_.load(); }
  bool TransitionAbort() const { return abort_.load(); }
  bool TransitionSkip() const { return skip_.load(); }
  bool TransitionNoFinalCopy() const { return no_final_copy_.load(); }
  // Stop requests wake a worker waiting between frames.
  void SetTransitionAbort(bool on);
  void SetTransitionSkip(bool on);
  // Never cleared by the engine: set while the program closes.
  void SetTransitionNoFinalCopy(bool on) { no_final_copy_.store(on); }
  // The running worker, or null.
  TTransThread* CurrentTransition() const { return current_.load(); }
  int TransitionSteps() const { return steps_.load(); }
  uint32_t FrameStartTick() const { return frame_start_tick_.load(); }
  // Frames begun by the running (or last) worker: for traces and pace measurements.
  int TransitionFrames() const { return frames_.load(); }

  // For a worker body run on the caller's own thread (the exporter, the render tool,
  // tests) rather than started: clears the stop flags and sets the step count as a start
  // does.
  void PrepareDirectRun(int steps);

  Synchronizer& Sync() { return sync_; }

  // ---- the worker's side ----
  // TransitionAbort or TransitionSkip, or the engine ending the worker itself.
  bool StopRequested() const;
  // FrameStartTick := now; counts the frame.
  void BeginFrame();
  // FrameStartTick as the given tick (a frame's start that BeginFrame took earlier).
  void SetFrameStartTick(uint32_t tick) { frame_start_tick_.store(tick); }
  // Sleeps until delay milliseconds have passed since FrameStartTick (the difference of
  // the 32-bit ticks taken as a signed value, by its absolute value) or a stop is
  // requested, whichever comes first.
  void WaitFrame(int delay);
  // The worker has ended: the transition it belongs to is over (a superseded worker's end
  // leaves the new one's state alone).
  void WorkerEnded(TTransThread* worker);
  // The three frames the last worker left, to be reused by the next (empty the first
  // time), and the worker's hand-over of its frames at its end.
  void TakeKeptFrames(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame, gfx::Bitmap32& scratch);
  void KeepFrames(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame, gfx::Bitmap32& scratch);

  // ---- the kept frames while no transition runs ----
  // Any thread. Lets the kept frames go (three full frames: 100 MB at 4K) while the next
  // slide is composed, the other large work of a show, and gives the heap's free pages
  // back to the system.
  void ReleaseKeptFrames();
  // Any thread. Makes the kept frames anew at width x height, their pages touched, unless
  // frames are kept already or a transition runs: the next transition then starts without
  // page faults.
  void MakeKeptFrames(int width, int height);

 private:
  void SetStop(std::atomic<bool>& flag, bool on);
  // Stops the worker at its next check, waits for it (running its copies), joins.
  void EndWorker();
  void Join();
  // With kept_mutex_ held.
  void KeepFramesLocked(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame, gfx::Bitmap32& scratch);

  Synchronizer& sync_;

  std::atomic<bool> busy_{false};
  std::atomic<bool> abort_{false};
  std::atomic<bool> skip_{false};
  std::atomic<bool> no_final_copy_{false};
  std::atomic<TTransThread*> current_{nullptr};
  std::atomic<int> steps_{64};
  std::atomic<uint32_t> frame_start_tick_{0};
  std::atomic<int> frames_{0};
  // Set while the engine ends a worker itself (a new start, Stop, the engine's end), so
  // the owner's stop flags stay the owner's.
  std::atomic<bool> ending_{false};

  // Wakes a worker waiting between frames when a stop is requested.
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;

  // Main thread only: the worker and its thread.
  std::unique_ptr<TTransThread> worker_;
  std::thread thread_;
  std::atomic<bool> worker_done_{false};  // the thread has nothing left to do
  // Shared with the completion handlers in flight: False once the engine has ended, so a
  // handler posted by its last worker does not run into an owner that is gone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

  std::mutex kept_mutex_;
  gfx::Bitmap32 kept_new_, kept_old_, kept_scratch_;  // guarded by kept_mutex_
};

// Step count for the slideshow's window width and effect speed 1 (smooth) .. 10 (fast);
// speeds outside that range are clamped. May return 0 for tiny widths (the engine then
// plays one step).
int TransitionStepsFor(int width, int speed);

// 32-bit millisecond tick of a monotonic clock (wraps after about 49 days).
uint32_t TickCount();

}  // namespace trans
