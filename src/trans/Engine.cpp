#include "trans/Engine.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "trans/Random.h"
#include "trans/TransThread.h"

namespace trans {

std::atomic<bool> TransitionBusy{false};
std::atomic<bool> TransitionAbort{false};
std::atomic<bool> TransitionSkip{false};
std::atomic<bool> TransitionNoFinalCopy{false};
std::atomic<TTransThread*> CurrentTransition{nullptr};
std::atomic<int> TransitionSteps{64};
std::atomic<uint32_t> FrameStartTick{0};
std::atomic<int> TransitionFrames{0};
std::atomic<bool> TransitionSuperseded{false};

namespace {

// Workers whose thread has not yet ended (their completion handler may be pending).
std::atomic<int> live_workers{0};
// Where the running worker's synchronised calls wait; the caller keeps it alive.
std::atomic<Synchronizer*> worker_sync{nullptr};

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

bool WaitForTransitionEnd(int timeout_ms) {
  const auto start = std::chrono::steady_clock::now();
  while (live_workers.load() > 0) {
    if (Synchronizer* sync = worker_sync.load()) sync->RunPending();
    if (timeout_ms >= 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeout_ms))
      return live_workers.load() == 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

bool StartTransition(gfx::Canvas& canvas, const gfx::Bitmap32& frame, int effect, int delay,
                     int steps, std::function<void()> on_finished, Synchronizer& sync) {
  Randomize();

  // A worker still finishing (after Skip) needs this thread for its last copies, and its
  // clean-up must not clear the state set below: stop it and let it end first.
  if (live_workers.load() > 0) {
    TransitionSuperseded.store(true);
    WaitForTransitionEnd();
    TransitionSuperseded.store(false);
  }

  TransitionAbort.store(false);
  TransitionSkip.store(false);
  TransitionBusy.store(true);
  // The families divide by the step count.
  TransitionSteps.store(std::max(steps, 1));
  TransitionFrames.store(0);

  if (effect == 0) {
    CopyAtOnce(canvas, frame);
    TransitionBusy.store(false);
    return false;
  }

  TTransThread* worker = nullptr;
  try {
    worker = new TTransThread(effect, canvas, frame, delay, sync);
  } catch (...) {
    // No memory for the worker's pictures: show the frame at once, as for effect 0.
    CopyAtOnce(canvas, frame);
    TransitionBusy.store(false);
    return false;
  }

  // Recorded before the thread exists, so the worker cannot end before them.
  CurrentTransition.store(worker);
  worker_sync.store(&sync);
  live_workers.fetch_add(1);
  try {
    std::thread([worker, fin = std::move(on_finished), &sync]() mutable {
      worker->Execute();
      if (fin) {
        try {
          sync.Post(std::move(fin));
        } catch (...) {
        }
      }
      delete worker;
      live_workers.fetch_sub(1);
    }).detach();
  } catch (...) {
    live_workers.fetch_sub(1);
    CurrentTransition.store(nullptr);
    delete worker;
    CopyAtOnce(canvas, frame);
    TransitionBusy.store(false);
    return false;
  }
  return true;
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
