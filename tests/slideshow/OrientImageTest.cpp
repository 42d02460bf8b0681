#include "slideshow/OrientImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace slideshow
