#include "slideshow/OrientImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "gfx/BitmapImage.h"
#include "slideshow/ExifTestJpeg.h"
#include "slideshow/PictureLoader.h"
#include "support/Application.h"
#include "support/Images.h"

namespace slideshow {
namespace {

using testsupport::StoredPixel;
using testsupport::StoredSize;

// What a viewer should see: four flat quadrants, all different, so that every turn and
// mirror shows. Quadrants on 16-pixel blocks keep JPEG's losses small.
QImage View(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  const QRgb colours[4] = {qRgb(230, 30, 30), qRgb(30, 200, 40), qRgb(40, 60, 220),
                           qRgb(240, 230, 60)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, colours[(x >= w / 2) + 2 * (y >= h / 2)]);
  return image;
}

// The pixels a camera stores for `view` under `orientation`.
QImage Stored(const QImage& view, int orientation) {
  const QSize size = StoredSize(view.size(), orientation);
  QImage stored(size, QImage::Format_RGB32);
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      const QPoint s = StoredPixel(orientation, x, y, view.width(), view.height());
      stored.setPixel(s, view.pixel(x, y));
    }
  }
  return stored;
}

TEST(OrientImage, EachOrientationShowsTheViewExactly) {
  QImage view(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) view.setPixel(x, y, qRgb(x * 80, y * 200, 7));
  // 32-bit pixels take the one-pass paths; others Qt's mirror and turn.
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
    const QImage want = view.convertToFormat(format);
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const QImage stored = Stored(view, orientation).convertToFormat(format);
      EXPECT_EQ(OrientImage(stored, orientation), want) << orientation << " format " << format;
    }
  }
  EXPECT_EQ(OrientImage(view, 0), view);
  EXPECT_EQ(OrientImage(view, 9), view);
}

TEST(OrientImage, BitmapsTurnAsImagesDo) {
  // Odd sides, larger than a 64-pixel tile, every pixel different.
  QImage view(67, 131, QImage::Format_RGB32);
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) view.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
  for (int orientation = 0; orientation <= 9; ++orientation) {
    const QImage stored = orientation >= 1 && orientation <= 8 ? Stored(view, orientation) : view;
    gfx::Bitmap32 bitmap;
    gfx::AssignFromImage(bitmap, stored);
    OrientBitmap(bitmap, orientation);
    gfx::Bitmap32 want;
    gfx::AssignFromImage(want, OrientImage(stored, orientation));
    ASSERT_EQ(bitmap.Width(), want.Width()) << orientation;
    ASSERT_EQ(bitmap.Height(), want.Height()) << orientation;
    EXPECT_TRUE(
        std::equal(bitmap.Bits(), bitmap.Bits() + bitmap.Width() * bitmap.Height(), want.Bits()))
        << orientation;
  }
}

// The largest channel difference away from the quadrants' borders, where JPEG's chroma
// smoothing mixes neighbouring colours in any orientation.
int MaxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (std::abs(x - a.width() / 2) < 3 || std::abs(y - a.height() / 2) < 3) continue;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return worst;
}

// Eight files of one photo, stored turned and mirrored as cameras do, with the EXIF
// orientation that undoes it: the loader shows all eight alike, at full and reduced size.
TEST(OrientImage, JpegsOfEveryOrientationLoadAlike) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  const QImage view = View(256, 128);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    QByteArray jpeg = testsupport::Encode(Stored(view, orientation), "jpeg", 100);
    ASSERT_FALSE(jpeg.isEmpty());
    const std::string exif = testsupport::ExifSegment(orientation, orientation % 2 == 0);
    jpeg.insert(2, exif.data(), static_cast<qsizetype>(exif.size()));
    const QString path = dir.filePath(QString("o%1.jpg").arg(orientation));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    const auto full = LoadPicture(path.toStdString(), 0, 0);
    ASSERT_TRUE(full) << orientation;
    EXPECT_EQ(full->original_size, view.size()) << orientation;
    ASSERT_EQ(full->image.size(), view.size()) << orientation;
    EXPECT_LE(MaxDifference(full->image, view), 12) << orientation;

    // A 100 x 40 box: decoded at half size, with the box turned along with the picture.
    const auto reduced = LoadPicture(path.toStdString(), 100, 40);
    ASSERT_TRUE(reduced) << orientation;
    EXPECT_EQ(reduced->original_size, view.size()) << orientation;
    ASSERT_EQ(reduced->image.size(), QSize(128, 64)) << orientation;
    EXPECT_LE(MaxDifference(reduced->image, View(128, 64)), 12) << orientation;
  }
}

// Slides get JPEGs decoded straight into a bitmap: the same pixels, alpha included, as the
// plain load drawn into a bitmap, for every orientation, colour and grey files of odd
// sides, and boxes that decode them at several scales.
TEST(OrientImage, SlideLoaderBitmapsMatchThePlainLoad) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  QImage view(203, 117, QImage::Format_RGB32);
  uint32_t seed = 99;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      view.setPixel(x, y, qRgb(x, (y * 2) & 0xFF, seed >> 24));
    }
  }
  // Full size, 5/8, 3/8 and 1/8 of the picture's sides.
  const QSize boxes[] = {{0, 0}, {126, 73}, {76, 44}, {20, 10}};
  for (const bool grey : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      QImage stored = Stored(view, orientation);
      if (grey) stored = stored.convertToFormat(QImage::Format_Grayscale8);
      QByteArray jpeg = testsupport::Encode(stored, "jpeg", 85);
      const std::string exif = testsupport::ExifSegment(orientation, false);
      jpeg.insert(2, exif.data(), static_cast<qsizetype>(exif.size()));
      const QString path = dir.filePath(QString("s%1%2.jpg").arg(orientation).arg(grey));
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(jpeg);
      file.close();
      for (const QSize box : boxes) {
        const std::string where = std::to_string(orientation) + (grey ? " grey" : " colour") +
                                  " box " + std::to_string(box.width());
        const auto plain = LoadPicture(path.toStdString(), box.width(), box.height());
        ASSERT_TRUE(plain) << where;
        gfx::Bitmap32 want;
        gfx::AssignDrawnOnTransparent(want, plain->image);
        // Mode 0 fits the picture into the box.
        const auto slide = MakeSlidePictureLoader(box.width(), box.height())(path.toStdString(), 0);
        ASSERT_TRUE(slide) << where;
        EXPECT_TRUE(slide->image.isNull()) << where;
        EXPECT_EQ(slide->original_size, plain->original_size) << where;
        ASSERT_EQ(slide->pixels.Width(), want.Width()) << where;
        ASSERT_EQ(slide->pixels.Height(), want.Height()) << where;
        EXPECT_TRUE(std::equal(want.Bits(), want.Bits() + want.Width() * want.Height(),
                               slide->pixels.Bits()))
            << where;
      }
    }
  }
}

}  // namespace
}  // namespace slideshow
