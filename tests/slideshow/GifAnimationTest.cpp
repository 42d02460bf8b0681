// Animated GIF slides: frames drawn over the slide's base in the picture's rectangle, the
// loop flag, frame delays, transparency, and the timer that drives it all.
#include "slideshow/GifAnimation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "gfx/Color.h"
#include "support/Application.h"
#include "support/GifMaker.h"
#include "support/PictureFiles.h"

namespace slideshow {
namespace {

constexpr gfx::Pixel kBase = gfx::MakePixel(10, 20, 30);
constexpr gfx::Pixel kRed = gfx::MakePixel(255, 0, 0);
constexpr gfx::Pixel kLime = gfx::MakePixel(0, 255, 0);
constexpr gfx::Pixel kBlue = gfx::MakePixel(0, 0, 255);

class GifAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    base_.SetSize(40, 30);
    base_.Clear(kBase);
  }

  QString Make(int frames, bool loop, int delay_cs = 5) {
    const QString path = dir_.filePath(QStringLiteral("a%1.gif").arg(counter_++));
    const QString error =
        testsupport::MakeGif(path, 8, 8, {"red", "lime", "blue"}, frames, delay_cs, loop);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return path;
  }

  // Loads the GIF and points it at base_, unscaled in (10, 10, 18, 18).
  void Start(GifAnimation& gif, const QString& path) {
    ASSERT_TRUE(gif.LoadGif(path));
    GifAnimation::Target t;
    t.gif_base = &base_;
    t.item_rect = gfx::Rect{10, 10, 18, 18};
    t.back_color = kBase;
    t.show = [this](const gfx::Bitmap32& work) { shown_.push_back(work); };
    gif.SetTarget(std::move(t));
  }

  // The colour of the frame's opaque half, or 0 when the base shows there.
  gfx::Pixel LeftHalf(const gfx::Bitmap32& work) const { return work.GetPixel(11, 14); }

  // Owns the animations' timers, as the main window does in the program.
  QObject timers_;
  QTemporaryDir dir_;
  int counter_ = 0;
  gfx::Bitmap32 base_;
  std::vector<gfx::Bitmap32> shown_;
};

TEST_F(GifAnimationTest, FramesFollowTheLoopFlag) {
  struct Case {
    const char* name;
    int frames;
    bool loop;
    int ticks;
    std::vector<gfx::Pixel> expected;  // left-half colour after each tick
    bool running_after;
  };
  const Case cases[] = {
      {"non-looping stops on its last frame", 3, false, 3, {kRed, kLime, kBlue}, false},
      {"looping restarts at frame 0", 3, true, 5, {kRed, kLime, kBlue, kRed, kLime}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    GifAnimation gif(&timers_);
    Start(gif, Make(c.frames, c.loop));
    gif.AnimateGif();
    ASSERT_TRUE(gif.GifTimer()->isActive());
    EXPECT_EQ(gif.GifTimer()->interval(), 1);  // the first frame comes at once
    for (int i = 0; i < c.ticks; ++i) gif.GifTimerTimer();
    ASSERT_EQ(shown_.size(), c.expected.size());
    for (size_t i = 0; i < shown_.size(); ++i) {
      EXPECT_EQ(LeftHalf(shown_[i]), c.expected[i]) << "tick " << i;
    }
    EXPECT_EQ(gif.GifTimer()->isActive(), c.running_after);
  }
}

TEST_F(GifAnimationTest, SingleFrameIsNeverAnimated) {
  GifAnimation gif(&timers_);
  Start(gif, Make(1, true));
  gif.AnimateGif();
  EXPECT_FALSE(gif.GifTimer()->isActive());
}

TEST_F(GifAnimationTest, BaseShowsThroughTransparentPixelsOfEveryFrame) {
  GifAnimation gif(&timers_);
  Start(gif, Make(3, true));
  for (int i = 0; i < 3; ++i) gif.GifTimerTimer();
  ASSERT_EQ(shown_.size(), 3u);
  for (const gfx::Bitmap32& work : shown_) {
    EXPECT_EQ(work.GetPixel(16, 14), kBase);  // the transparent right half
    EXPECT_EQ(work.GetPixel(5, 5), kBase);    // outside the picture's rectangle
    EXPECT_NE(LeftHalf(work), kBase);
  }
}

TEST_F(GifAnimationTest, TimerUsesTheFrameDelayWithAFloorForTinyOnes) {
  struct Case {
    int delay_cs;
    int expected_ms;
  };
  for (const Case c : {Case{7, 70}, Case{0, 100}, Case{1, 100}, Case{2, 20}}) {
    SCOPED_TRACE(c.delay_cs);
    GifAnimation gif(&timers_);
    Start(gif, Make(2, true, c.delay_cs));
    gif.GifTimerTimer();
    EXPECT_EQ(gif.GifTimer()->interval(), c.expected_ms);
  }
}

TEST_F(GifAnimationTest, StopGifEndsTheAnimation) {
  GifAnimation gif(&timers_);
  Start(gif, Make(3, true));
  gif.AnimateGif();
  gif.GifTimerTimer();
  gif.StopGif();
  EXPECT_FALSE(gif.GifTimer()->isActive());
  EXPECT_FALSE(gif.Loaded());
  gif.GifTimerTimer();  // a late tick draws nothing
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(GifAnimationTest, TheTimerDrivesTheFramesThroughTheEventLoop) {
  GifAnimation gif(&timers_);
  Start(gif, Make(3, true, 2));
  gif.AnimateGif();
  QDeadlineTimer deadline(5000);
  while (shown_.size() < 4 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  ASSERT_GE(shown_.size(), 4u);
  EXPECT_EQ(LeftHalf(shown_[3]), kRed);  // wrapped to frame 0
  gif.StopGif();
}

TEST_F(GifAnimationTest, FilesThatAreNoGifAreRefused) {
  const QString path = dir_.filePath("bad.gif");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GIF89a but not really");
  f.close();
  GifAnimation gif(&timers_);
  EXPECT_FALSE(gif.LoadGif(path));
  EXPECT_FALSE(gif.LoadGif(dir_.filePath("missing.gif")));
  gif.AnimateGif();
  EXPECT_FALSE(gif.GifTimer()->isActive());
}

TEST(GifAnimatorTest, FramesCanBeReadAgainAfterTheFileIsGone) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath("x.gif");
  ASSERT_TRUE(testsupport::MakeGif(path, 4, 4, {"red", "blue"}, 2, 5, true).isEmpty());
  GifAnimator animator;
  ASSERT_TRUE(animator.Load(path));
  QFile::remove(path);
  EXPECT_EQ(animator.FrameCount(), 2);
  EXPECT_TRUE(animator.Looping());
  EXPECT_EQ(animator.Frame(1).pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(animator.Frame(0).pixel(0, 0), qRgb(255, 0, 0));  // back to the start
  EXPECT_TRUE(animator.Frame(2).isNull());
}

// A GIF whose file ends inside its last frame: the frames before it play, the cut one is
// never shown (its missing rows are not in the file).
TEST(GifAnimatorTest, AFrameTheFileEndsInsideIsNotShown) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  const QImage pattern = testsupport::TestPattern(120, 40);
  const QImage frames[] = {pattern, pattern.mirrored(true, false), pattern.mirrored(false, true)};
  QStringList args{"-delay", "5"};
  for (int i = 0; i < 3; ++i) {
    const QString frame = dir.filePath(QStringLiteral("f%1.png").arg(i));
    ASSERT_TRUE(frames[i].save(frame));
    args << frame;
  }
  const QString whole = dir.filePath("whole.gif");
  args << "-loop"
       << "0" << whole;
  QProcess convert;
  convert.start(QStringLiteral("convert"), args);
  ASSERT_TRUE(convert.waitForFinished(30000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  QFile file(whole);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();

  GifAnimator complete;
  ASSERT_TRUE(complete.LoadData(bytes));
  ASSERT_EQ(complete.FrameCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(complete.Frame(i).isNull()) << i;

  // The three frames take about a third of the file each: cut in the middle of the last.
  GifAnimator cut;
  ASSERT_TRUE(cut.LoadData(bytes.left(bytes.size() * 5 / 6)));
  EXPECT_FALSE(cut.Frame(0).isNull());
  EXPECT_FALSE(cut.Frame(1).isNull());
  EXPECT_TRUE(cut.Frame(2).isNull());
  EXPECT_FALSE(cut.Frame(0).isNull()) << "the animation can start over";
}

}  // namespace
}  // namespace slideshow
