#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "EffectHarness.h"
#include "EngineTestSupport.h"
#include "support/Wait.h"
#include "trans/Engine.h"
#include "trans/TransThread.h"

namespace trans {
namespace {

using engine_test::Filled;
using engine_test::QueueSynchronizer;
using engine_test::SameImage;
using engine_test::ThreadCheckingCanvas;

constexpr gfx::Pixel kRed = 0xFFFF0000u;
constexpr gfx::Pixel kBlue = 0xFF0000FFu;
constexpr gfx::Pixel kGreen = 0xFF00FF00u;

TEST(TransitionStepsFor, SpeedTableAndFormula) {
  const int for800[10] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
  const int for1024[10] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};
  for (int speed = 1; speed <= 10; ++speed) {
    EXPECT_EQ(TransitionStepsFor(800, speed), for800[speed - 1]) << speed;
    EXPECT_EQ(TransitionStepsFor(1024, speed), for1024[speed - 1]) << speed;
  }
  struct {
    int width, speed, steps;
  } cases[] = {{1280, 4, 320}, {1000, 3, 332}, {1920, 4, 480},  {119, 4, 28},
               {801, 1, 800},  {15, 4, 0},     {1280, 0, 1280}, {1280, 11, 128}};
  for (const auto& c : cases)
    EXPECT_EQ(TransitionStepsFor(c.width, c.speed), c.steps) << c.width << " " << c.speed;
}

TEST(StartTransition, EffectZeroCopiesAtOnceWithoutAWorker) {
  gfx::RecordingCanvas canvas(Filled(8, 6, kRed));
  const gfx::Bitmap32 frame = Filled(8, 6, kBlue);
  QueueSynchronizer sync;
  Engine engine(sync);
  bool called = false;
  EXPECT_EQ(engine.StartTransition(canvas, frame, 0, 9, 64, [&] { called = true; }),
            StartResult::kShownAtOnce);
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_EQ(engine.CurrentTransition(), nullptr);
  EXPECT_TRUE(SameImage(canvas.Image(), frame));
  ASSERT_EQ(canvas.Copies().size(), 1u);
  sync.Pump();
  EXPECT_FALSE(called);
}

TEST(StartTransition, WorkerCopiesOnTheCanvasThreadAndFinishesAfterClearingBusy) {
  ThreadCheckingCanvas canvas(Filled(40, 30, kRed));
  gfx::Bitmap32 frame = Filled(40, 30, kBlue);
  QueueSynchronizer sync;
  Engine engine(sync);
  int calls = 0;
  bool busy_in_handler = true;
  TTransThread* current_in_handler = reinterpret_cast<TTransThread*>(1);
  ASSERT_EQ(engine.StartTransition(canvas, frame, 5, 0, 8,
                                   [&] {
                                     ++calls;
                                     busy_in_handler = engine.TransitionBusy();
                                     current_in_handler = engine.CurrentTransition();
                                   }),
            StartResult::kRunning);
  EXPECT_TRUE(engine.TransitionBusy());
  EXPECT_NE(engine.CurrentTransition(), nullptr);
  EXPECT_EQ(engine.TransitionSteps(), 8);
  // The engine works on its own copy: the caller may reuse the frame at once.
  frame.Clear(kGreen);

  ASSERT_TRUE(sync.PumpUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(busy_in_handler);
  EXPECT_EQ(current_in_handler, nullptr);
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(40, 30, kBlue)));
  ASSERT_FALSE(canvas.threads.empty());
  for (auto id : canvas.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(engine.WaitForTransitionEnd(20000));
}

TEST(StartTransition, StepCountsBelowOneCountAsOne) {
  QueueSynchronizer sync;
  Engine engine(sync);
  for (int steps : {0, -7}) {
    gfx::RecordingCanvas canvas(Filled(20, 10, kRed));
    bool done = false;
    ASSERT_EQ(
        engine.StartTransition(canvas, Filled(20, 10, kBlue), 14, 0, steps, [&] { done = true; }),
        StartResult::kRunning);
    EXPECT_EQ(engine.TransitionSteps(), 1);
    ASSERT_TRUE(sync.PumpUntil([&] { return done; }));
    EXPECT_TRUE(SameImage(canvas.Image(), Filled(20, 10, kBlue))) << steps;
    ASSERT_TRUE(engine.WaitForTransitionEnd(20000));
  }
}

// After Next/Back the presentation sets Skip and starts the next slide while the old
// worker still waits for this thread to run its last copy.
TEST(StartTransition, NewStartWhileThePreviousWorkerFinishesKeepsTheNewState) {
  ThreadCheckingCanvas canvas(Filled(40, 30, kRed));
  QueueSynchronizer sync;
  Engine engine(sync);
  std::vector<int> finished;
  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kBlue), 14, 0, 400,
                                   [&] { finished.push_back(1); }),
            StartResult::kRunning);
  // Let the first worker reach the canvas at least once; it is now blocked in a copy.
  ASSERT_TRUE(sync.PumpUntil([&] { return !canvas.threads.empty(); }));
  engine.SetTransitionSkip(true);

  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kGreen), 5, 0, 16,
                                   [&] { finished.push_back(2); }),
            StartResult::kRunning);
  // The old worker has ended; its clean-up left the new transition alone.
  EXPECT_TRUE(engine.TransitionBusy());
  EXPECT_NE(engine.CurrentTransition(), nullptr);
  EXPECT_EQ(engine.TransitionSteps(), 16);
  EXPECT_FALSE(engine.TransitionSkip());

  ASSERT_TRUE(sync.PumpUntil([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<int>{1, 2}));
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(40, 30, kGreen)));
  EXPECT_TRUE(engine.WaitForTransitionEnd(20000));
}

TEST(StartTransition, FailingCanvasEndsTheEffectButStillCleansUp) {
  ThreadCheckingCanvas canvas(Filled(40, 30, kRed));
  canvas.throw_at_copy = 2;
  QueueSynchronizer sync;
  Engine engine(sync);
  bool done = false;
  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kBlue), 5, 0, 32, [&] { done = true; }),
            StartResult::kRunning);
  ASSERT_TRUE(sync.PumpUntil([&] { return done; }));
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_EQ(engine.CurrentTransition(), nullptr);
  EXPECT_TRUE(engine.WaitForTransitionEnd(20000));
}

// ---- ending a transition with the engine ----

// A canvas that notes the kernel's id of every thread that copies onto it.
class TidCanvas : public gfx::RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;
  void CopyRect(const gfx::Rect& dst, const gfx::Bitmap32& src, const gfx::Rect& sr) override {
    RecordingCanvas::CopyRect(dst, src, sr);
    {
      std::lock_guard lock(mutex_);
      tids_.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
    }
    copied_.notify_all();
  }
  // Waits (bounded) for the first copy.
  bool WaitForACopy() {
    std::unique_lock lock(mutex_);
    return copied_.wait_for(lock, std::chrono::seconds(20), [this] { return !tids_.empty(); });
  }
  std::set<pid_t> Tids() {
    std::lock_guard lock(mutex_);
    return tids_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable copied_;
  std::set<pid_t> tids_;
};

bool ThreadExists(pid_t tid) {
  return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

// A show that ends mid-transition (its window goes, or the configuration box closes)
// leaves no worker running behind it, and no completion handler runs into an owner that
// is gone. The worker here waits out a frame delay of a quarter of an hour, so only the
// engine's stop can end it.
TEST(EngineEnd, EndsARunningTransitionAndJoinsItsThread) {
  DirectSynchronizer sync;  // copies run on the worker, so the canvas sees its thread
  TidCanvas canvas(Filled(40, 30, kRed));
  bool finished = false;
  {
    Engine engine(sync);
    ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kBlue), 5, 900000, 64,
                                     [&] { finished = true; }),
              StartResult::kRunning);
    ASSERT_TRUE(canvas.WaitForACopy());
    ASSERT_FALSE(engine.WaitForTransitionEnd(0)) << "the worker should be waiting";
  }
  const std::set<pid_t> tids = canvas.Tids();
  ASSERT_EQ(tids.size(), 1u);
  const pid_t worker = *tids.begin();
  EXPECT_NE(worker, static_cast<pid_t>(::syscall(SYS_gettid)));
  EXPECT_FALSE(ThreadExists(worker));
  EXPECT_FALSE(finished);
  // The final copy is still made: the canvas outlives the engine here.
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(40, 30, kBlue)));
}

TEST(EngineEnd, StopEndsTheTransitionAndLeavesTheOwnersFlags) {
  QueueSynchronizer sync;
  Engine engine(sync);
  ThreadCheckingCanvas canvas(Filled(40, 30, kRed));
  bool finished = false;
  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kBlue), 5, 900000, 64,
                                   [&] { finished = true; }),
            StartResult::kRunning);
  ASSERT_TRUE(sync.PumpUntil([&] { return !canvas.threads.empty(); }));
  engine.Stop();
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_EQ(engine.CurrentTransition(), nullptr);
  EXPECT_FALSE(engine.TransitionAbort());
  EXPECT_FALSE(engine.TransitionSkip());
  EXPECT_TRUE(engine.WaitForTransitionEnd(0));
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(40, 30, kBlue)));
  // The engine is alive: its handler still runs, from the owner's loop.
  sync.Pump();
  EXPECT_TRUE(finished);
}

// ---- the worker body, run synchronously on a recording canvas ----

// The frames a worker leaves are kept for the next one; they may be let go while no
// transition runs and made again, and making them never replaces frames already kept.
TEST(KeptFrames, LeftByAWorkerReleasedAndMadeAgain) {
  auto kept_size = [](Engine& engine) {
    gfx::Bitmap32 a, b, c;
    engine.TakeKeptFrames(a, b, c);
    const std::string size = std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " " +
                             std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " " +
                             std::to_string(c.Width()) + "x" + std::to_string(c.Height());
    engine.KeepFrames(a, b, c);
    return size;
  };
  gfx::RecordingCanvas canvas(Filled(40, 30, kRed));
  QueueSynchronizer sync;
  Engine engine(sync);
  EXPECT_EQ(kept_size(engine), "0x0 0x0 0x0");
  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kBlue), 5, 1, 4, [] {}),
            StartResult::kRunning);
  ASSERT_TRUE(engine.WaitForTransitionEnd(10000));
  EXPECT_EQ(kept_size(engine), "40x30 40x30 40x30");

  engine.MakeKeptFrames(64, 48);
  EXPECT_EQ(kept_size(engine), "40x30 40x30 40x30") << "frames kept already stay";
  engine.ReleaseKeptFrames();
  EXPECT_EQ(kept_size(engine), "0x0 0x0 0x0");
  engine.MakeKeptFrames(64, 48);
  EXPECT_EQ(kept_size(engine), "64x48 64x48 64x48");

  // The next transition at another size still plays exactly.
  ASSERT_EQ(engine.StartTransition(canvas, Filled(40, 30, kGreen), 5, 1, 4, [] {}),
            StartResult::kRunning);
  ASSERT_TRUE(engine.WaitForTransitionEnd(10000));
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(40, 30, kGreen)));
  EXPECT_EQ(kept_size(engine), "40x30 40x30 40x30");
}

TEST(WorkerBody, NumbersOutsideTheCatalogueDrawARandomEffect) {
  std::set<int> seen;
  for (int effect : {-1, 121, -1000, 5000}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      effect_harness::Options opt;
      opt.seed = seed;
      const auto run = effect_harness::RunEffect(effect, 16, 12, 4, opt);
      EXPECT_GE(run.effect, 1);
      EXPECT_LE(run.effect, 120);
      EXPECT_TRUE(run.final_copy.has_value());
      EXPECT_TRUE(SameImage(run.image, run.to));
      seen.insert(run.effect);
    }
  }
  EXPECT_GT(seen.size(), 3u) << "the pick should vary with the generator";
}

TEST(WorkerBody, EffectZeroReachingTheWorkerOnlyMakesTheFinalCopy) {
  const auto run = effect_harness::RunEffect(0, 16, 12, 4);
  EXPECT_EQ(run.effect, 0);
  EXPECT_EQ(run.FrameCount(), 0);
  EXPECT_TRUE(run.final_copy.has_value());
  EXPECT_TRUE(SameImage(run.image, run.to));
}

TEST(WorkerBody, StopStopsDrawingAndTheFinalCopyDependsOnNoFinalCopy) {
  for (int variant = 0; variant < 4; ++variant) {
    const bool no_final = variant & 1;
    effect_harness::Options opt;
    opt.abort_at_frame = 3;
    opt.skip_instead = variant & 2;
    opt.no_final_copy = no_final;
    SCOPED_TRACE(variant);
    const auto run = effect_harness::RunEffect(5, 80, 60, 40, opt);
    // No frame begins after the one during which the stop came.
    EXPECT_LE(run.FrameCount(), 4) << no_final;
    EXPECT_GE(run.FrameCount(), 3) << no_final;
    EXPECT_TRUE(run.after_effect.empty());
    if (no_final) {
      EXPECT_FALSE(run.final_copy.has_value());
      EXPECT_TRUE(SameImage(run.image, run.image_before_final));
      EXPECT_FALSE(SameImage(run.image, run.to)) << "the partly drawn picture stays";
    } else {
      EXPECT_TRUE(run.final_copy.has_value());
      EXPECT_TRUE(SameImage(run.image, run.to));
    }
  }
}

// ---- frame pacing ----

// Runs WaitFrame on another thread; true when it returned by itself within a generous
// bound. Otherwise the test releases it with a stop flag and reports the hang.
bool WaitFrameReturns(int delay, uint32_t start_tick) {
  gfx::RecordingCanvas canvas(4, 4);
  DirectSynchronizer sync;
  Engine engine(sync);
  TTransThread worker(engine, 5, canvas, gfx::Bitmap32(4, 4), delay);
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    engine.SetFrameStartTick(start_tick);
    worker.WaitFrame();
    returned = true;
  });
  const bool by_itself = testsupport::WaitUntil([&] { return returned.load(); }, 10000);
  engine.SetTransitionAbort(true);
  waiter.join();
  return by_itself;
}

TEST(FramePacing, DelayCountsFromTheFrameStartEitherWay) {
  const uint32_t now = TickCount();
  // Long past: no wait.
  EXPECT_TRUE(WaitFrameReturns(1000000, now - 2000000u));
  // A start "in the future" (the tick wrapped, or the clock stepped): the difference
  // counts by its absolute value, so no endless wait either.
  EXPECT_TRUE(WaitFrameReturns(1000000, now + 2000000u));
  EXPECT_TRUE(WaitFrameReturns(0, now));
  EXPECT_TRUE(WaitFrameReturns(-5, now));
}

TEST(FramePacing, StopFlagsEndTheWait) {
  for (bool skip : {false, true}) {
    gfx::RecordingCanvas canvas(4, 4);
    DirectSynchronizer sync;
    Engine engine(sync);
    TTransThread worker(engine, 5, canvas, gfx::Bitmap32(4, 4), 1000000);
    worker.BeginFrame();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
      worker.WaitFrame();
      returned = true;
    });
    skip ? engine.SetTransitionSkip(true) : engine.SetTransitionAbort(true);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return returned.load(); }, 10000)) << skip;
    engine.SetTransitionAbort(true);  // release it in any case
    waiter.join();
  }
}

}  // namespace
}  // namespace trans
