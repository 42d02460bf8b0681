#include "display/DisplayWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include "gfx/BitmapFixtures.h"
#include "support/Wait.h"

namespace display {

using gfx::Bitmap32;
using gfx::Canvas;
using gfx::Pixel;
using gfx::Rect;
namespace {

using gfx::testing::MakeBitmap;

// What the widget actually paints, read back through Qt.
QRgb Painted(DisplayWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y); }

TEST(DisplayWidget, CanvasCopiesReachTheScreenButNotTheBitmap) {
  DisplayWidget w;
  w.resize(4, 3);
  EXPECT_EQ(w.Width(), 4);
  EXPECT_EQ(w.Height(), 3);
  w.Bitmap().SetSize(4, 3);
  w.Bitmap().Clear(0xFF0000FFu);
  w.Changed();
  EXPECT_EQ(Painted(w, 3, 2), 0xFF0000FFu);

  // A half-transparent frame still shows opaque: a window has no alpha.
  const Bitmap32 frame = MakeBitmap(2, 1, {0x10112233u, 0x80445566u});
  w.CopyRect(Rect{1, 1, 3, 2}, frame, Rect{0, 0, 2, 1});
  w.CopyRect(Rect{2, 2, 6, 3}, frame, Rect{0, 0, 2, 1});  // stretched and clipped
  EXPECT_EQ(Painted(w, 1, 1), 0xFF112233u);
  EXPECT_EQ(Painted(w, 2, 1), 0xFF445566u);
  EXPECT_EQ(Painted(w, 2, 2), 0xFF112233u);
  EXPECT_EQ(Painted(w, 3, 2), 0xFF112233u);
  EXPECT_EQ(Painted(w, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(w.Bitmap().GetPixel(1, 1), 0xFF0000FFu) << "the picture itself is unchanged";

  Bitmap32 back(4, 3);
  w.ReadRect(Rect{1, 1, 9, 2}, back);
  EXPECT_EQ(back.GetPixel(1, 1), 0xFF112233u);
  EXPECT_EQ(back.GetPixel(3, 1), 0xFF0000FFu);
  EXPECT_EQ(back.GetPixel(0, 0), 0u) << "outside the rect nothing is read";
}

TEST(DisplayWidget, UpdateBlocksHoldBackChangesUntilShown) {
  DisplayWidget w;
  w.resize(2, 2);
  w.Bitmap().SetSize(2, 2);
  w.Bitmap().Clear(0xFF111111u);
  w.Changed();

  w.BeginUpdate();
  w.BeginUpdate();
  w.Bitmap().Clear(0xFF222222u);
  w.Changed();
  w.EndUpdate();
  w.Changed();  // still inside the outer block
  w.EndUpdate();
  EXPECT_EQ(Painted(w, 0, 0), 0xFF111111u) << "ending the block shows nothing by itself";
  EXPECT_EQ(w.Surface().GetPixel(1, 1), 0xFF111111u);
  w.Changed();
  EXPECT_EQ(Painted(w, 0, 0), 0xFF222222u);

  w.BeginUpdate();
  w.Bitmap().Clear(0xFF333333u);
  w.Repaint();  // shows at once, even inside a block
  EXPECT_EQ(w.Surface().GetPixel(0, 0), 0xFF333333u);
  w.EndUpdate();
  w.EndUpdate();  // an unmatched end is harmless
  EXPECT_FALSE(w.Updating());
}

TEST(DisplayWidget, ResizeShowsTheBitmapOnTheBackground) {
  DisplayWidget w;
  w.SetBackground(QColor(0x10, 0x20, 0x30));
  w.Bitmap().SetSize(2, 2);
  w.Bitmap().Clear(0x00ABCDEFu);  // a transparent picture still shows its colour
  w.resize(5, 4);
  EXPECT_EQ(w.Width(), 5);
  EXPECT_EQ(w.Height(), 4);
  EXPECT_EQ(Painted(w, 1, 1), 0xFFABCDEFu);
  EXPECT_EQ(Painted(w, 4, 3), 0xFF102030u);
  EXPECT_EQ(Painted(w, 2, 0), 0xFF102030u);
}

// Canvas copies arrive faster than a screen refreshes; they are painted together, at most
// once per paint interval, and the last one always reaches the window.
TEST(DisplayWidget, CopiesArePaintedTogetherAndTheLastOneReachesTheWindow) {
  constexpr int kIntervalMs = 200;
  DisplayWidget w;
  w.SetMinPaintInterval(kIntervalMs);
  w.resize(32, 24);
  w.show();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return w.PaintCount() > 0; }, 5000))
      << "the shown widget was never painted";

  const long before = w.PaintCount();
  Bitmap32 frame(32, 24);
  constexpr int kCopies = 30;
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= kCopies; ++i) {
    frame.Clear(0xFF000000u | static_cast<Pixel>(i));
    w.CopyRect(Rect{0, 0, 32, 12 + i % 2}, frame, Rect{0, 0, 32, 12 + i % 2});
    QApplication::processEvents();
  }
  const qint64 copying_ms = clock.elapsed();
  // What the window system holds, not the widget's own surface.
  const auto on_window = [&w] { return w.screen()->grabWindow(w.winId()).toImage(); };
  testsupport::WaitUntil([&] { return on_window().pixel(5, 5) == (0xFF000000u | kCopies); }, 5000);
  EXPECT_EQ(on_window().pixel(5, 5), 0xFF000000u | kCopies);
  EXPECT_EQ(on_window().pixel(5, 12), 0xFF000000u | (kCopies - 1))
      << "the row only an earlier copy reached";
  // One paint at once, then one per interval that passed while copying, then the last.
  const long paints = w.PaintCount() - before;
  EXPECT_GE(paints, 1);
  EXPECT_LE(paints, 2 + copying_ms / kIntervalMs) << "over " << copying_ms << " ms";
}

// Paints copy the surface straight into the window system's image, within Qt's clip: a
// widget lying over the display keeps its own pixels, and the display lands at its place in
// the window.
TEST(DisplayWidget, PaintsStraightIntoTheWindowImageAroundWhatCoversIt) {
  QWidget window;
  window.resize(40, 30);
  auto* display = new DisplayWidget(&window);
  display->setGeometry(5, 3, 20, 15);
  auto* cover = new QWidget(&window);  // made later, so it lies on top
  cover->setGeometry(15, 10, 20, 15);
  cover->setAutoFillBackground(true);
  QPalette palette = cover->palette();
  palette.setColor(QPalette::Window, QColor(0xFF, 0, 0));
  cover->setPalette(palette);
  window.show();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return display->PaintCount() > 0; }, 5000))
      << "the shown widget was never painted";

  display->Bitmap() = gfx::testing::NumberedBitmap(20, 15);
  const long before = display->DirectPaintCount();
  display->Changed();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return display->DirectPaintCount() > before; }, 5000))
      << "the paint went through the painter";

  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  const QRect display_rect = display->geometry(), cover_rect = cover->geometry();
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (cover_rect.contains(x, y)) {
        ASSERT_EQ(shown.pixel(x, y), 0xFFFF0000u) << x << "," << y;
      } else if (display_rect.contains(x, y)) {
        ASSERT_EQ(shown.pixel(x, y), display->Surface().GetPixel(x - 5, y - 3)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace display
