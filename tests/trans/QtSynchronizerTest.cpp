#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "EngineTestSupport.h"
#include "support/Application.h"
#include "support/Wait.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"

namespace trans {
namespace {

using engine_test::Filled;
using engine_test::SameImage;
using engine_test::ThreadCheckingCanvas;

// A generous bound on waits for the main thread's events: the sanitizer stages are slow.
constexpr int kEventsMs = 20000;

TEST(QtSynchronizer, CopiesRunOnTheMainThreadAndTheHandlerIsPosted) {
  testsupport::EnsureQtApplication();
  ThreadCheckingCanvas canvas(Filled(64, 48, 0xFFFF0000u));
  QtSynchronizer sync;
  Engine engine(sync);
  int calls = 0;
  bool busy_in_handler = true;
  ASSERT_EQ(engine.StartTransition(canvas, Filled(64, 48, 0xFF0000FFu), 9, 1, 16,
                                   [&] {
                                     ++calls;
                                     busy_in_handler = engine.TransitionBusy();
                                   }),
            StartResult::kRunning);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }, kEventsMs));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(busy_in_handler);
  ASSERT_FALSE(canvas.threads.empty());
  for (auto id : canvas.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(64, 48, 0xFF0000FFu)));
  EXPECT_TRUE(engine.WaitForTransitionEnd(20000));
}

// Waiting on the main thread without an event loop must still let the worker's blocked
// copies through, or the two threads would wait for each other forever.
TEST(QtSynchronizer, WaitingForTheWorkerRunsItsCopies) {
  testsupport::EnsureQtApplication();
  ThreadCheckingCanvas canvas(Filled(64, 48, 0xFFFF0000u));
  QtSynchronizer sync;
  Engine engine(sync);
  bool handler_ran = false;
  ASSERT_EQ(engine.StartTransition(canvas, Filled(64, 48, 0xFF00FF00u), 14, 1, 32,
                                   [&] { handler_ran = true; }),
            StartResult::kRunning);
  ASSERT_TRUE(engine.WaitForTransitionEnd(20000));
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_TRUE(SameImage(canvas.Image(), Filled(64, 48, 0xFF00FF00u)));
  // Only the copies ran during the wait; the completion handler waits for the loop.
  EXPECT_FALSE(handler_ran);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return handler_ran; }, kEventsMs));
}

TEST(QtSynchronizer, RunFromTheOwnerThreadRunsAtOnce) {
  testsupport::EnsureQtApplication();
  QtSynchronizer sync;
  int ran = 0;
  sync.Run([&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

TEST(QtSynchronizer, ExceptionOfACopyReachesTheWorker) {
  testsupport::EnsureQtApplication();
  QtSynchronizer sync;
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    try {
      sync.Run([] { throw std::runtime_error("copy failed"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  EXPECT_TRUE(testsupport::WaitUntil([&] { return caught.load(); }, kEventsMs));
  worker.join();
}

}  // namespace
}  // namespace trans
