#include "trans/Engine.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "base/FreedMemory.h"
#include "trans/Random.h"
#include "trans/TransThread.h"

namespace trans {

namespace {

void CopyAtOnce(gfx::Canvas& canvas, const gfx::Bitmap32& frame) {
  try {
    canvas.CopyRect(frame.BoundsRect(), frame, frame.BoundsRect());
  } catch (...) {
    // Nothing better to show than what the canvas has.
  }
}

}  // namespace

uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Engine::Engine(Synchronizer& sync) : sync_(sync) {}

Engine::~Engine() {
  alive_->store(false);
  EndWorker();
}

void Engine::SetStop(std::atomic<bool>& flag, bool on) {
  flag.store(on);
  if (!on) return;
  // Under the lock, so a worker between its check and its sleep cannot miss the wake-up.
  { const std::lock_guard lock(stop_mutex_); }
  stop_cv_.notify_all();
}

void Engine::SetTransitionAbort(bool on) { SetStop(abort_, on); }
void Engine::SetTransitionSkip(bool on) { SetStop(skip_, on); }

bool Engine::StopRequested() const { return abort_.load() || skip_.load() || ending_.load(); }

void Engine::PrepareDirectRun(int steps) {
  abort_.store(false);
  skip_.store(false);
  ending_.store(false);
  steps_.store(std::max(steps, 1));
  frames_.store(0);
}

void Engine::BeginFrame() {
  frame_start_tick_.store(TickCount());
  frames_.fetch_add(1);
}

void Engine::WaitFrame(int delay) {
  using namespace std::chrono;
  const uint32_t start = frame_start_tick_.load();
  std::unique_lock lock(stop_mutex_);
  for (;;) {
    const milliseconds now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    // As a 64-bit value: INT32_MIN has no 32-bit absolute value.
    const long long elapsed = static_cast<int32_t>(static_cast<uint32_t>(now.count()) - start);
    if (std::llabs(elapsed) >= delay || StopRequested()) return;
    // Either way round, |elapsed| reaches delay after delay - elapsed more ticks. The wait ends
    // on the tick itself rather than whole milliseconds from now, which would add the part
    // of a millisecond already gone to every frame.
    const steady_clock::time_point due(now + milliseconds(delay - elapsed));
    stop_cv_.wait_until(lock, due, [this] { return StopRequested(); });
  }
}

void Engine::WorkerEnded(TTransThread* worker) {
  // Only the transition this worker belongs to is cleared.
  if (current_.compare_exchange_strong(worker, nullptr)) busy_.store(false);
}

void Engine::TakeKeptFrames(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame,
                            gfx::Bitmap32& scratch) {
  const std::lock_guard lock(kept_mutex_);
  new_frame = std::exchange(kept_new_, gfx::Bitmap32());
  old_frame = std::exchange(kept_old_, gfx::Bitmap32());
  scratch = std::exchange(kept_scratch_, gfx::Bitmap32());
}

void Engine::KeepFrames(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame,
                        gfx::Bitmap32& scratch) {
  const std::lock_guard lock(kept_mutex_);
  KeepFramesLocked(new_frame, old_frame, scratch);
}

void Engine::KeepFramesLocked(gfx::Bitmap32& new_frame, gfx::Bitmap32& old_frame,
                              gfx::Bitmap32& scratch) {
  kept_new_ = std::exchange(new_frame, gfx::Bitmap32());
  kept_old_ = std::exchange(old_frame, gfx::Bitmap32());
  kept_scratch_ = std::exchange(scratch, gfx::Bitmap32());
}

void Engine::ReleaseKeptFrames() {
  {
    gfx::Bitmap32 new_frame, old_frame, scratch;
    TakeKeptFrames(new_frame, old_frame, scratch);
  }  // freed here, outside the lock
  // The program keeps freed picture-sized blocks in its heap (see main): these pages are
  // given back, or the memory would stay taken while the next slide is composed.
  base::ReturnFreedMemory();
}

void Engine::MakeKeptFrames(int width, int height) {
  // A running transition has made frames of its own and keeps them at its end.
  if (busy_.load()) return;
  {
    const std::lock_guard lock(kept_mutex_);
    if (!kept_new_.Empty()) return;
  }
  gfx::Bitmap32 new_frame, old_frame, scratch;
  new_frame.SetSize(width, height);
  old_frame.SetSize(width, height);
  scratch.SetSize(width, height);
  const std::lock_guard lock(kept_mutex_);
  // A transition that began or ended meanwhile has frames of its own: those are kept.
  if (kept_new_.Empty() && !busy_.load()) KeepFramesLocked(new_frame, old_frame, scratch);
}

bool Engine::WaitForTransitionEnd(int timeout_ms) {
  if (!thread_.joinable()) return true;
  Synchronizer::Deadline deadline;
  if (timeout_ms >= 0)
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  if (!sync_.RunPendingUntil([this] { return worker_done_.load(); }, deadline)) return false;
  Join();
  return true;
}

void Engine::Join() {
  thread_.join();
  worker_.reset();
}

void Engine::EndWorker() {
  if (!thread_.joinable()) return;
  ending_.store(true);
  { const std::lock_guard lock(stop_mutex_); }
  stop_cv_.notify_all();
  // Its copies need this thread: the wait runs them until the worker has ended.
  (void)WaitForTransitionEnd();
  ending_.store(false);
}

void Engine::Stop() { EndWorker(); }

StartResult Engine::StartTransition(gfx::Canvas& canvas, const gfx::Bitmap32& frame, int effect,
                                    int delay, int steps, std::function<void()> on_finished) {
  Randomize();

  // A worker still finishing (after Skip) needs this thread for its last copies, and its
  // clean-up must not clear the state set below: stop it and let it end first.
  EndWorker();

  abort_.store(false);
  skip_.store(false);
  busy_.store(true);
  // The families divide by the step count.
  steps_.store(std::max(steps, 1));
  frames_.store(0);

  if (effect == 0) {
    CopyAtOnce(canvas, frame);
    busy_.store(false);
    return StartResult::kShownAtOnce;
  }

  try {
    worker_ = std::make_unique<TTransThread>(*this, effect, canvas, frame, delay);
  } catch (...) {
    // No memory for the worker's pictures: show the frame at once, as for effect 0.
    CopyAtOnce(canvas, frame);
    busy_.store(false);
    return StartResult::kShownAtOnce;
  }

  // Recorded before the thread exists, so the worker cannot end before them.
  current_.store(worker_.get());
  worker_done_.store(false);
  std::function<void()> finished;
  if (on_finished) {
    finished = [alive = alive_, fin = std::move(on_finished)] {
      if (alive->load()) fin();
    };
  }
  try {
    thread_ = std::thread([this, worker = worker_.get(), fin = std::move(finished)]() mutable {
      // Named, so a thread list (top -H, a debugger) tells the worker apart.
      pthread_setname_np(pthread_self(), kWorkerThreadName);
      worker->Execute();
      if (fin) {
        try {
          sync_.Post(std::move(fin));
        } catch (...) {
        }
      }
      worker_done_.store(true);
      sync_.Notify();
    });
  } catch (...) {
    current_.store(nullptr);
    worker_.reset();
    CopyAtOnce(canvas, frame);
    busy_.store(false);
    return StartResult::kShownAtOnce;
  }
  return StartResult::kRunning;
}

int TransitionStepsFor(int width, int speed) {
  speed = std::clamp(speed, 1, 10);
  static constexpr int kFor800[10] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
  static constexpr int kFor1024[10] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};
  if (width == 800) return kFor800[speed - 1];
  if (width == 1024) return kFor1024[speed - 1];
  return ((width / speed) / 4) * 4;
}

}  // namespace trans
