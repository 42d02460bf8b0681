// The main window running a show: slides one after another, a bad slide skipped, and a
// close requested during a transition.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "SaverFixture.h"
#include "app/RunModeFlags.h"
#include "app/TSSWindow.h"
#include "common/QtTestApp.h"
#include "gfx/DisplayWidget.h"
#include "platform/TempFolder.h"
#include "trans/Engine.h"

namespace app {
namespace {

gfx::Pixel CentreOfScreen(const TSSWindow& w) {
  const gfx::Bitmap32& s = w.MainDisplay()->Surface();
  return s.GetPixel(s.Width() / 2, s.Height() / 2) & 0x00FFFFFFu;
}

class SlideshowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    trans::TransitionAbort = false;
    trans::TransitionNoFinalCopy = false;
    Flags() = RunModeFlags{};
  }
  void TearDown() override {
    trans::WaitForTransitionEnd(10000);
    trans::TransitionAbort = false;
    trans::TransitionNoFinalCopy = false;
  }
  std::unique_ptr<TSSWindow> StartShow(const package::PackageDescription& d) {
    const std::string scr = testing::WriteTestSaver(dir_, "show.scr", d);
    auto w = std::make_unique<TSSWindow>(TSSWindow::StartInfo{QString::fromStdString(scr), {"/s"}});
    EXPECT_FALSE(w->EndRequested());
    w->show();
    return w;
  }
  QTemporaryDir dir_;
};

TEST_F(SlideshowWindowTest, SlidesFollowInOrderAndABrokenSlideLeavesThePreviousOne) {
  package::PackageDescription d = testing::TwoSlidePackage();  // red, blue; no effects
  package::SlideEntry broken;
  broken.record.FileExt = ".BMP";
  broken.media.bytes = std::vector<uint8_t>(500, 0x42);
  d.slides.insert(d.slides.begin() + 1, broken);
  d.trailer.Seconds = 7;
  d.slides[2].record.Duration = 12;

  auto w = StartShow(d);
  EXPECT_EQ(CentreOfScreen(*w), 0xFF0000u);  // the first slide, shown directly
  EXPECT_EQ(w->Composer().ShownItem, 0);
  EXPECT_TRUE(w->SlideTimer()->isActive());
  EXPECT_EQ(w->SlideTimer()->interval(), 7000);

  w->TimerTimer();  // the broken item
  EXPECT_EQ(CentreOfScreen(*w), 0xFF0000u);
  EXPECT_EQ(w->Composer().ShownItem, 0);
  EXPECT_TRUE(w->SlideTimer()->isActive());

  w->TimerTimer();  // blue, with its own duration
  EXPECT_EQ(CentreOfScreen(*w), 0x0000FFu);
  EXPECT_EQ(w->Composer().ShownItem, 2);
  EXPECT_EQ(w->SlideTimer()->interval(), 12000);

  // Nothing of the slides is left in the temporary folder.
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));
  EXPECT_TRUE(temp.entryList({"SSIMG*"}, QDir::Files).isEmpty());
}

TEST_F(SlideshowWindowTest, CloseDuringATransitionCompletesAfterIt) {
  package::PackageDescription d = testing::TwoSlidePackage();
  d.strings.EffectList = std::string(1, char(115));  // crossfade
  d.trailer.EffectSpeed = 1;                         // many steps: still running below
  auto w = StartShow(d);
  w->TimerTimer();
  ASSERT_TRUE(trans::TransitionBusy.load());

  w->FinishScreenSaver(true);
  EXPECT_TRUE(trans::TransitionAbort.load());
  EXPECT_TRUE(trans::TransitionNoFinalCopy.load());
  EXPECT_TRUE(w->isVisible());  // not yet: the effect must stop first

  ASSERT_TRUE(trans::WaitForTransitionEnd(10000));
  for (int i = 0; i < 50 && w->isVisible(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);  // the completion handler
  }
  EXPECT_FALSE(w->isVisible());
}

TEST_F(SlideshowWindowTest, PresentationPauseStopsTheTimerAndPlayResumes) {
  package::PackageDescription d = testing::TwoSlidePackage();
  const std::string exe = testing::WriteTestSaver(dir_, "show.exe", d);
  TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(exe), {}});
  ASSERT_FALSE(w.EndRequested());
  EXPECT_TRUE(w.SlideTimer()->isActive());  // PresentationPlaying starts true
  w.ActPauseExecute();
  EXPECT_FALSE(Flags().PresentationPlaying);
  EXPECT_FALSE(w.SlideTimer()->isActive());
  w.TimerTimer();
  EXPECT_FALSE(w.SlideTimer()->isActive());  // a paused presentation does not re-arm
  w.ActPlayExecute();
  EXPECT_TRUE(w.SlideTimer()->isActive());
  EXPECT_EQ(w.SlideTimer()->interval(), 1);
}

}  // namespace
}  // namespace app
