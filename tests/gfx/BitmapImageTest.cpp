/*
 * Tests the link between Bitmap32 and Qt images: live and read-only QImage views of a bitmap's
 * pixels, conversion of several QImage formats into a bitmap, loading picture files with error
 * reports, text drawn into a bitmap, and copying pixels in from an image and out to a QPainter.
 * Each test builds its own bitmaps, images and files, so no test depends on another's state.
 * Pixels are compared as 0xAARRGGBB values, which a Format_ARGB32 view reads without conversion.
 */
#include "gfx/BitmapImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

using testing::MakeBitmap;
using testing::PixelsOf;
using P = std::vector<Pixel>;

TEST(BitmapImage, ViewSharesTheBitmapsPixels) {
  Bitmap32 b = MakeBitmap(3, 2, {0x80112233u, 2, 3, 4, 5, 6});
  QImage view = ImageView(b);
  ASSERT_EQ(view.format(), QImage::Format_ARGB32);
  EXPECT_EQ(view.pixel(0, 0), 0x80112233u);  // same byte order, no conversion
  {
    QPainter p(&view);
    p.fillRect(QRect(1, 0, 2, 2), QColor(0x10, 0x20, 0x30));
  }
  // The fill starts at x=1 and covers two columns and both rows, so (0,0) keeps its translucent
  // value and (0,1) stays 4; a QColor given without alpha paints opaque 0xFF102030.
  EXPECT_EQ(PixelsOf(b), (P{0x80112233u, 0xFF102030u, 0xFF102030u, 4, 0xFF102030u, 0xFF102030u}));
  QImage read_only = ConstImageView(b);
  read_only.setPixel(0, 0, 0xFFFFFFFFu);  // detaches: the bitmap is not written
  EXPECT_EQ(b.GetPixel(0, 0), 0x80112233u);
  // A default bitmap has no pixels, so its view is a null QImage.
  Bitmap32 empty;
  EXPECT_TRUE(ImageView(empty).isNull());
}

TEST(BitmapImage, AssignKeepsAlphaOnlyWhenThePictureHasIt) {
  QImage rgb(2, 1, QImage::Format_RGB888);
  rgb.setPixel(0, 0, qRgb(1, 2, 3));
  rgb.setPixel(1, 0, qRgb(250, 251, 252));
  QImage argb(2, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(1, 2, 3, 0));
  argb.setPixel(1, 0, qRgba(10, 20, 30, 0x40));
  // The premultiplied copy stores red as roughly 10 * 0x40 / 255, about 2.5, so reading it back
  // checks that AssignFromImage undoes the scaling.
  QImage premultiplied = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage indexed(1, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(9, 8, 7)});
  indexed.setPixel(0, 0, 0);
  // The argb case's first pixel has alpha 0 yet must keep colour 010203, so conversion neither
  // clears hidden colour nor makes it opaque; rgb and indexed pixels come out with alpha 0xFF.
  const struct {
    const char* name;
    QImage image;
    P want;
  } cases[] = {
      {"rgb", rgb, {0xFF010203u, 0xFFFAFBFCu}},
      {"argb", argb, {0x00010203u, 0x400A141Eu}},
      {"indexed", indexed, {0xFF090807u}},
  };
  for (const auto& c : cases) {
    // Starting from 5x5 checks that the size comes from the image, not from the old bitmap.
    Bitmap32 b(5, 5);
    AssignFromImage(b, c.image);
    EXPECT_EQ(b.Width(), c.image.width()) << c.name;
    EXPECT_EQ(PixelsOf(b), c.want) << c.name;
  }
  Bitmap32 b;
  AssignFromImage(b, premultiplied);
  EXPECT_EQ(AlphaOf(b.GetPixel(1, 0)), 0x40);
  EXPECT_NEAR(RedOf(b.GetPixel(1, 0)), 10, 2);  // un-premultiplied, within rounding
  AssignFromImage(b, QImage());
  EXPECT_TRUE(b.Empty());
}

TEST(BitmapImage, LoadFileKeepsAlphaAndReportsFailures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage argb(2, 2, QImage::Format_ARGB32);
  argb.fill(qRgba(200, 100, 50, 0x60));
  ASSERT_TRUE(argb.save(dir.filePath("alpha.png")));
  QImage rgb(3, 1, QImage::Format_RGB32);
  rgb.fill(qRgb(1, 2, 3));
  ASSERT_TRUE(rgb.save(dir.filePath("plain.bmp")));
  {
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file starts like a BMP but is not one, so it fails in decoding rather than in opening.
    junk.write("BM not really a bitmap");
  }

  Bitmap32 b;
  ASSERT_TRUE(LoadBitmapFile(b, dir.filePath("alpha.png")).ok());
  // The PNG keeps its alpha: qRgba(200, 100, 50, 0x60) reads back as 0x60C86432.
  EXPECT_EQ(PixelsOf(b), P(4, 0x60C86432u));
  ASSERT_TRUE(LoadBitmapFile(b, dir.filePath("plain.bmp")).ok());
  EXPECT_EQ(PixelsOf(b), P(3, 0xFF010203u));

  // Both failures follow the good plain.bmp load, so b must still hold its three 0xFF010203
  // pixels, and each message must name the file.
  for (const char* name : {"missing.bmp", "junk.bmp"}) {
    const base::Status loaded = LoadBitmapFile(b, dir.filePath(name));
    EXPECT_FALSE(loaded.ok()) << name;
    EXPECT_NE(loaded.error().find(name), std::string::npos) << loaded.error();
    EXPECT_EQ(PixelsOf(b), P(3, 0xFF010203u)) << "a failed load keeps the old picture";
  }
}

TEST(BitmapImage, RenderTextIsAntialiasedInItsColourBelowAndRightOfThePoint) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  for (const Pixel color : {0xFFFFFFFFu, 0x80FFFFFFu}) {
    Bitmap32 b(60, 40);
    // On opaque black, green stays 0 wherever the text did not reach, so any nonzero green counts
    // as lit.
    b.Clear(kOpaqueBlack);
    RenderText(b, 10, 8, QStringLiteral("Wg"), color, font);
    const QSize extent = TextExtent(font, QStringLiteral("Wg"));
    int lit = 0, partial = 0, brightest = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const int v = GreenOf(b.GetPixel(x, y));
        // The bitmap stays opaque: a translucent colour blends into the black, so 0x80 white gives
        // green near 128 rather than lowering alpha.
        ASSERT_EQ(AlphaOf(b.GetPixel(x, y)), 255);
        if (v == 0) continue;
        ++lit;
        partial += v < 200 ? 1 : 0;
        brightest = std::max(brightest, v);
        // One pixel of slack on the left and right allows for anti-aliased edges.
        EXPECT_GE(x, 9);
        EXPECT_GE(y, 8);
        EXPECT_LT(x, 10 + extent.width() + 1);
        EXPECT_LT(y, 8 + extent.height());
      }
    EXPECT_GT(lit, 40);
    EXPECT_GT(partial, 0) << "edges are anti-aliased";
    EXPECT_NEAR(brightest, AlphaOf(color), 2) << "the colour's alpha sets the opacity";
  }
  // Point sizes count at 96 dots per inch, as on the desktops savers were made on.
  QFont points(QStringLiteral("DejaVu Sans"));
  points.setPointSize(36);
  QFont pixels(QStringLiteral("DejaVu Sans"));
  pixels.setPixelSize(48);
  // At 96 dots per inch, 36 points is 36 * 96 / 72 = 48 pixels, so both fonts must measure the
  // same.
  EXPECT_EQ(TextExtent(points, QStringLiteral("Wg")), TextExtent(pixels, QStringLiteral("Wg")));
  // Two lines take twice the height.
  EXPECT_GE(TextExtent(font, QStringLiteral("A\nB")).height(),
            2 * TextExtent(font, QStringLiteral("A")).height() - 2);
}

TEST(BitmapImage, DeviceCopiesInAndOut) {
  QImage device(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) device.setPixel(x, y, qRgb(x, y, 9));
  Bitmap32 b(3, 3);
  // Source column -1 lies off the device and would land at x=1, so that column stays 0; device
  // column 0 lands at x=2 and column 1 falls past the right edge, leaving (2,1) = qRgb(0,0,9) and
  // (2,2) = qRgb(0,1,9).
  CopyFromImage(b, 1, 1, device, Rect{-1, 0, 3, 2});  // reaches left of the device
  EXPECT_EQ(PixelsOf(b), (P{0, 0, 0,                  //
                            0, 0, 0xFF000009u, 0, 0, 0xFF000109u}));

  QImage target(3, 2, QImage::Format_ARGB32);
  // On an opaque black target any blending would show, since a blended 0x40 red would leave alpha
  // 0xFF.
  target.fill(qRgba(0, 0, 0, 0xFF));
  const Bitmap32 half = MakeBitmap(1, 1, {0x40FF0000u});
  QPainter painter(&target);
  CopyToPainter(half, painter, 2, 1);
  painter.end();
  EXPECT_EQ(target.pixel(2, 1), 0x40FF0000u) << "a copy replaces, it does not blend";
  EXPECT_EQ(target.pixel(1, 1), 0xFF000000u);
}

}  // namespace
}  // namespace gfx
