// The display widget as the transition engine's canvas: the worker's copies arrive on the
// main thread through the Qt synchronizer and end with the new frame on screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/DisplayWidget.h"
#include "gfx/RecordingCanvas.h"
#include "support/Application.h"
#include "support/Wait.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

namespace display {

using gfx::Bitmap32;
using gfx::Canvas;
using gfx::DrawMode;
using gfx::Pixel;
using gfx::RecordingCanvas;
using gfx::Rect;
using gfx::StretchFilter;
namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment);

// Remembers which thread each copy ran on.
class WatchedDisplay : public DisplayWidget {
 public:
  void CopyRect(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect) override {
    ++copies;
    if (QThread::currentThread() != thread()) ++off_thread;
    DisplayWidget::CopyRect(dst_rect, src, src_rect);
  }
  void ShowWholeFrame(Bitmap32& frame) override {
    ++copies;
    if (QThread::currentThread() != thread()) ++off_thread;
    DisplayWidget::ShowWholeFrame(frame);
  }
  void StretchCopyVia(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect,
                      StretchFilter filter, Bitmap32& via) override {
    ++copies;
    if (QThread::currentThread() != thread()) ++off_thread;
    DisplayWidget::StretchCopyVia(dst_rect, src, src_rect, filter, via);
  }
  int copies = 0;
  int off_thread = 0;
};

bool AllPixels(const Bitmap32& b, Pixel p) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != p) return false;
  return true;
}

TEST(DisplayTransition, EffectsPlayOnTheWidgetFromTheWorker) {
  trans::QtSynchronizer sync;
  trans::Engine engine(sync);
  // A crossfade, an ellipse wipe (regions) and a zoom (stretched copies).
  for (const int effect : {115, 71, 110}) {
    WatchedDisplay w;
    w.resize(64, 48);
    w.Bitmap().SetSize(64, 48);
    w.Bitmap().Clear(0xFFFF0000u);
    w.Changed();

    Bitmap32 frame(64, 48);
    frame.Clear(0xFF0000FFu);
    w.BeginUpdate();
    w.Bitmap().Assign(frame);
    w.EndUpdate();
    ASSERT_TRUE(AllPixels(w.Surface(), 0xFFFF0000u)) << "the new frame waits for the effect";

    bool finished = false;
    ASSERT_EQ(engine.StartTransition(w, frame, effect, 1, 8, [&] { finished = true; }),
              trans::StartResult::kRunning);
    ASSERT_TRUE(engine.WaitForTransitionEnd(20000)) << effect;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished; }, 20000)) << effect;

    EXPECT_GT(w.copies, 1) << effect;
    EXPECT_EQ(w.off_thread, 0) << effect;
    EXPECT_TRUE(AllPixels(w.Surface(), 0xFF0000FFu)) << effect;
    EXPECT_EQ(w.grab().toImage().pixel(63, 47), 0xFF0000FFu) << effect;
  }
}

// Threads of this process that carry the engine's worker name.
int WorkerThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == trans::kWorkerThreadName) ++n;
  }
  return n;
}

// A show whose window goes in mid-transition: the engine ends with it, the worker stops
// drawing on the widget, its thread is gone, and its completion handler never runs into
// the owner that is gone.
TEST(DisplayTransition, AnEngineEndingInMidTransitionLeavesNoWorker) {
  trans::QtSynchronizer sync;
  WatchedDisplay w;
  w.resize(64, 48);
  bool finished = false;
  {
    trans::Engine engine(sync);
    Bitmap32 frame(64, 48);
    frame.Clear(0xFF0000FFu);
    ASSERT_EQ(engine.StartTransition(w, frame, 115, 9, 400, [&] { finished = true; }),
              trans::StartResult::kRunning);
    QElapsedTimer clock;
    clock.start();
    while (w.copies == 0 && clock.elapsed() < 20000) QApplication::processEvents();
    ASSERT_GT(w.copies, 0);
    EXPECT_TRUE(engine.TransitionBusy());
    EXPECT_EQ(WorkerThreads(), 1);
  }
  EXPECT_EQ(WorkerThreads(), 0);
  const int copies = w.copies;
  QApplication::processEvents();
  EXPECT_EQ(w.copies, copies);
  EXPECT_FALSE(finished);
}

// Busy pixels with any alpha, as slides may have.
Bitmap32 Noise(int w, int h, uint32_t seed) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      b.SetPixel(x, y, seed ^ (seed >> 13));
    }
  return b;
}

// Plays effect on canvas without the final copy, stopping when frame `last` (0-based)
// begins, so the canvas shows the frames before it.
void PlayFrames(int effect, Canvas& canvas, const Bitmap32& to, int last) {
  trans::DirectSynchronizer sync;
  trans::Engine engine(sync);
  engine.PrepareDirectRun(40);
  engine.SetTransitionNoFinalCopy(true);
  trans::TTransThread worker(engine, effect, canvas, to, 0);
  int frames = 0;
  worker.FrameHook = [&](trans::TTransThread::Event e) {
    if (e == trans::TTransThread::Event::kFrameBegin && frames++ == last)
      engine.SetTransitionAbort(true);
  };
  worker.Execute();
}

// The whole-frame effects hand their frames to the widget instead of copying them and
// compose the next frame in the pixels they get back; the zooms stretch an opaque-drawn
// frame straight onto the widget. Each frame on screen must still be the picture that
// copies through Scratch give, the later ones above all, with either filter and with a
// frame that blends (which goes through Scratch).
TEST(DisplayTransition, FramesDrawnStraightOnTheWidgetShowWhatCopiesShow) {
  const Bitmap32 from = Noise(37, 21, 1);
  Bitmap32 nearest = Noise(37, 21, 2);
  Bitmap32 linear = nearest;
  linear.SetFilter(StretchFilter::kLinear);
  Bitmap32 blending = linear;
  blending.SetDrawMode(DrawMode::kBlend);
  blending.SetMasterAlpha(180);
  const struct {
    const char* name;
    const Bitmap32& to;
  } kFrames[] = {{"nearest", nearest}, {"linear", linear}, {"blending", blending}};
  std::vector<int> effects = {115, 116};
  for (int zoom = 103; zoom <= 114; ++zoom) effects.push_back(zoom);
  for (const auto& f : kFrames) {
    for (const int effect : effects) {
      for (const int last : {1, 2, 5, 9}) {
        SCOPED_TRACE(::testing::Message()
                     << f.name << " frame, effect " << effect << ", frames " << last);
        RecordingCanvas recorded(from);
        PlayFrames(effect, recorded, f.to, last);
        DisplayWidget w;
        w.resize(37, 21);
        w.Bitmap().Assign(from);
        w.Changed();
        PlayFrames(effect, w, f.to, last);
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 37; ++x)
            ASSERT_EQ(w.Surface().GetPixel(x, y), recorded.Image().GetPixel(x, y) | 0xFF000000u)
                << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace display
