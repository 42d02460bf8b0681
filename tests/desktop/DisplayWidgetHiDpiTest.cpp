// On a scaled screen the slide is composed at device pixels and shown one to one: a picture
// of one-pixel stripes stays one-pixel stripes in a screenshot.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

QImage Stripes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  }
  return image;
}

// Of the neighbouring pixel pairs in row `y` from x0 to x1, the share that differ.
double AlternatingShare(const QImage& image, int y, int x0, int x1) {
  int changes = 0;
  for (int x = x0; x < x1; ++x) changes += image.pixel(x, y) != image.pixel(x + 1, y);
  return static_cast<double>(changes) / (x1 - x0);
}

TEST(HiDpi, AScaledScreenShowsTheSlidePixelForPixel) {
  testsupport::XServer x(640, 480);
  ASSERT_TRUE(x.Running()) << x.Error().toStdString();
  QTemporaryDir dir;
  package::PackageDescription d = testsupport::SlidesPackage({Stripes(200, 100)});
  d.trailer.Stretch = 2;  // unscaled, centred
  const QString saver = dir.filePath("show.scr");
  ASSERT_TRUE(testsupport::WriteSaverFile(saver, d));

  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
    QProcessEnvironment env = testsupport::SaverEnvironment(x.Display(), dir.path());
    env.insert("QT_SCALE_FACTOR", scale);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(saver, {"/s"});
    ASSERT_TRUE(process.waitForStarted());
    // The picture is 200 x 100 device pixels in the middle of the 640 x 480 screen.
    const bool shown = testsupport::WaitUntil(
        [&] { return AlternatingShare(x.Grab(x.Root()), 240, 221, 418) > 0.95; }, 30000);
    const QImage shot = x.Grab(x.Root());
    EXPECT_TRUE(shown) << "share of alternating pixels: " << AlternatingShare(shot, 240, 221, 418);
    // 200 pixels wide, not 400: no stripes beside it.
    EXPECT_LT(AlternatingShare(shot, 240, 150, 218), 0.05);
    EXPECT_LT(AlternatingShare(shot, 240, 422, 490), 0.05);
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
  }
}

}  // namespace
}  // namespace desktop
