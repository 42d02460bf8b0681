// Writes pictures to look at when SLIDESAVER_PICTURES_DIR names a folder: every gradient
// style, a backdrop with its background picture tiled, fitted and centred, and a slide
// frame with a logo and captions. Skipped otherwise.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "common/QtTestApp.h"
#include "gfx/BitmapImage.h"
#include "slideshow/Backdrop.h"
#include "slideshow/Caption.h"
#include "slideshow/Gradient.h"
#include "slideshow/Logo.h"
#include "slideshow/TextBlock.h"

namespace slideshow {
namespace {

// Fixture that saves each rendered picture as a PNG in the folder named by
// SLIDESAVER_PICTURES_DIR. The tests only check that saving worked; the pictures are judged by
// eye.
class RenderPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const QByteArray dir = qgetenv("SLIDESAVER_PICTURES_DIR");
    // GTEST_SKIP in SetUp keeps the test body from running, so nothing is drawn when the variable
    // is unset or empty.
    if (dir.isEmpty()) GTEST_SKIP() << "set SLIDESAVER_PICTURES_DIR to write the pictures";
    testsupport::EnsureQtApplication();
    dir_ = QDir(QString::fromLocal8Bit(dir));
    // mkpath creates the folder and any missing parents, and also succeeds when the folder already
    // exists.
    ASSERT_TRUE(dir_.mkpath("."));
  }
  void Save(const QImage& image, const QString& name) {
    EXPECT_TRUE(image.save(dir_.filePath(name), "PNG")) << name.toStdString();
  }
  // A small framed picture with a diagonal, so placement and scaling are easy to judge.
  static QImage SamplePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(250, 240, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 30, 30), 4));
    // A 4-pixel pen centred on a rectangle inset by 2 pixels keeps the border inside the image.
    p.drawRect(2, 2, w - 4, h - 4);
    p.drawLine(0, 0, w, h);
    p.setBrush(QColor(30, 90, 180));
    p.drawEllipse(QPoint(w / 2, h / 2), w / 5, h / 5);
    return image;
  }
  QDir dir_;
};

TEST_F(RenderPictures, GradientStyles) {
  // Each listed style writes its own file, named after the style number.
  for (uint8_t style : {0, 1, 2, 3, 4, 5, 10, 12}) {
    QImage image(480, 270, QImage::Format_RGB32);
    FillGradient(image, style, 0x00401000, 0x0000A0FF, gfx::Rect{0, 0, 480, 270});
    Save(image, QString("gradient_style_%1.png").arg(style));
  }
}

TEST_F(RenderPictures, BackdropPlacements) {
  // Indexed by mode, so the order must match modes 0, 1 and 2.
  const char* names[] = {"tiled", "fitted", "centred"};
  for (int mode = 0; mode < 3; ++mode) {
    QImage canvas(640, 360, QImage::Format_RGB32);
    // The gradient comes first, so any area the picture does not cover shows the backdrop and not
    // uninitialised pixels.
    FillGradient(canvas, kGradientElliptic, 0x00202020, 0x00C0C0C0, gfx::Rect{0, 0, 640, 360});
    // The 150x100 sample is smaller than the 640x360 canvas, so the three placements give visibly
    // different results.
    DrawBackgroundPicture(canvas, 640, 360, mode, SamplePicture(150, 100));
    Save(canvas, QString("backdrop_%1.png").arg(names[mode]));
  }
}

TEST_F(RenderPictures, FrameWithLogoAndCaptions) {
  gfx::Bitmap32 frame(640, 360);
  FillGradient(frame, kGradientDiagonalBow, 0x00602000, 0x00F0D0A0, gfx::Rect{0, 0, 640, 360});
  // Filled transparent, so only the ellipse is opaque and the logo's transparent edges can be
  // judged.
  QImage logo_picture(60, 40, QImage::Format_ARGB32);
  logo_picture.fill(Qt::transparent);
  {
    QPainter p(&logo_picture);
    p.setBrush(QColor(255, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, 60, 40);
  }
  gfx::Bitmap32 logo = MakeLogoBitmap(logo_picture, 0x00FFFFFF);
  DrawLogo(frame, &logo, LogoPlacement{4, 10, 10});
  std::vector<package::SlideItemRecord> items(2);
  items[0].CaptionText = "Boxed caption with a shadow";
  items[0].CaptionColor = 0x00FFFFFF;
  items[0].CaptionBackColor = 0x00800000;
  items[0].CaptionTransparent = 0;
  items[0].CaptionShadow = 1;
  items[0].CaptionSize = 16;
  items[0].CaptionStyle = kTextBold;
  items[0].CaptionPosition = 2;
  items[0].CaptionY = 20;
  // CaptionMultiLine is set for this item, so the \r\n break should show as two lines.
  items[1].CaptionText = "Two lines, anti-aliased\r\nwith a shadow & no box";
  items[1].CaptionColor = 0x0000FFFF;
  items[1].CaptionMultiLine = 1;
  items[1].CaptionShadow = 1;
  items[1].CaptionSize = 14;
  items[1].CaptionStyle = kTextItalic;
  items[1].CaptionPosition = 3;
  items[1].CaptionX = 20;
  items[1].CaptionY = 20;
  // Each call draws the caption of the item at the given index onto the same frame.
  DrawSlideCaption(0, items, frame);
  DrawSlideCaption(1, items, frame);
  // copy() gives the saved QImage its own pixel data.
  Save(gfx::ImageView(frame).copy(), "caption_frame.png");
}

}  // namespace
}  // namespace slideshow
