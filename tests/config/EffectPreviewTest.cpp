#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include "ConfigFixture.h"
#include "config/EffectPreview.h"
#include "config/PreviewPictures.h"
#include "display/DisplayWidget.h"
#include "support/Wait.h"
#include "trans/Engine.h"

namespace config {
namespace {

using testing::ConfigBoxTest;

bool SamePixels(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if ((a.GetPixel(x, y) | 0xFF000000u) != (b.GetPixel(x, y) | 0xFF000000u)) return false;
    }
  }
  return true;
}

class EffectPreviewTest : public ConfigBoxTest {
 protected:
  CfgBox& OpenOnEffects() {
    CfgBox& box = Open();
    box.PageControl->setCurrentWidget(box.tsEffects);
    return box;
  }
  void ClickItem(CfgBox& box, int row) {
    QListWidget* list = box.lbEffects;
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(r.center().x() + 20, r.center().y()));
  }
  // Waits, keeping the event loop running, until the preview has started `effect` and the
  // engine has finished it.
  static bool WaitForPreviewOf(EffectPreview* preview, int effect) {
    return testsupport::WaitUntil(
        [&] {
          return preview->LastStartedEffect() == effect && !preview->PreviewPending() &&
                 !preview->TransitionEngine().TransitionBusy();
        },
        20000);
  }
  // Lets the preview timer tick `ticks` times.
  static void LetTimerTick(EffectPreview* preview, int ticks) {
    QSignalSpy spy(preview->Timer(), &QTimer::timeout);
    for (int i = 0; i < ticks; ++i) ASSERT_TRUE(spy.wait(2000));
  }
};

TEST_F(EffectPreviewTest, StartsOnTheSunsetAndAlternatesPicturesThroughTheEngine) {
  CfgBox& box = OpenOnEffects();
  EffectPreview* preview = box.Preview();
  const display::DisplayWidget* image = preview->Image();
  ASSERT_EQ(image->size(), QSize(kPreviewWidth, kPreviewHeight));
  EXPECT_TRUE(SamePixels(image->Surface(), PaintSunsetOverWater()));
  EXPECT_FALSE(SamePixels(PaintSunsetOverWater(), PaintCloudySky()));

  ClickItem(box, 4);
  ASSERT_TRUE(WaitForPreviewOf(preview, 5));
  EXPECT_TRUE(SamePixels(image->Surface(), PaintCloudySky()));

  // The keyboard moves the selection, which plays the next effect on the other picture.
  box.lbEffects->setFocus();
  QTest::keyClick(box.lbEffects->viewport(), Qt::Key_Down);
  ASSERT_TRUE(WaitForPreviewOf(preview, 6));
  EXPECT_TRUE(SamePixels(image->Surface(), PaintSunsetOverWater()));
}

TEST_F(EffectPreviewTest, NothingStartsWithoutASelectionOrFromTheSelectionButtons) {
  CfgBox& box = OpenOnEffects();
  EffectPreview* preview = box.Preview();
  LetTimerTick(preview, 2);
  EXPECT_EQ(preview->LastStartedEffect(), 0);

  QTest::mouseClick(box.btnSelectAll, Qt::LeftButton);
  QTest::mouseClick(box.btnSelectNone, Qt::LeftButton);
  LetTimerTick(preview, 2);
  EXPECT_EQ(preview->LastStartedEffect(), 0);
  EXPECT_FALSE(preview->TransitionEngine().TransitionBusy());
}

TEST_F(EffectPreviewTest, QuickClicksAbortTheRunningPreviewAndEndWithTheLastOne) {
  CfgBox& box = OpenOnEffects();
  EffectPreview* preview = box.Preview();
  // A slow effect first, so the clicks below land while it runs.
  ClickItem(box, 114);
  trans::Engine& engine = preview->TransitionEngine();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return engine.TransitionBusy(); }, 5000));
  for (int row = 0; row < 20; ++row) {
    ClickItem(box, row);
    // Each click is handled at once, the preview worker notwithstanding.
    EXPECT_EQ(box.lbEffects->currentRow(), row);
  }
  ASSERT_TRUE(WaitForPreviewOf(preview, 20))
      << preview->LastStartedEffect() << " " << preview->StartedCount() << " "
      << preview->PreviewPending() << " " << engine.TransitionBusy();
  // Only the first and the last clicked effects were started.
  EXPECT_EQ(preview->StartedCount(), 2);
  EXPECT_TRUE(SamePixels(preview->Image()->Surface(), PaintSunsetOverWater()));
}

TEST_F(EffectPreviewTest, ClosingWhilePlayingStopsTheWorkerFirst) {
  CfgBox& box = OpenOnEffects();
  ClickItem(box, 114);
  trans::Engine& engine = box.Preview()->TransitionEngine();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return engine.TransitionBusy(); }, 5000));
  box.StopPreview();
  EXPECT_FALSE(engine.TransitionBusy());
  EXPECT_TRUE(engine.WaitForTransitionEnd(0)) << "the worker's thread is gone";
  EXPECT_FALSE(box.Preview()->Timer()->isActive());
  window_.reset();  // the display goes away with no worker left to draw on it
}

}  // namespace
}  // namespace config
