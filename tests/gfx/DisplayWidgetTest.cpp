#include "gfx/DisplayWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

using testing::MakeBitmap;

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

}  // namespace
}  // namespace gfx
