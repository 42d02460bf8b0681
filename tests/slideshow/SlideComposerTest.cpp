// Slide frames built from a real package: placement, masks, transparency of GIFs, and the
// file left behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "slideshow/ExifTestJpeg.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/SlideComposer.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/StderrCapture.h"

namespace slideshow {
namespace {

using testsupport::EncodeBytes;
using testsupport::Plain;

class ComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    env_.Set("XDG_RUNTIME_DIR", dir_.path().toStdString());
    backdrop_ = Plain(QColor(0, 255, 0), 400, 300);
  }

  void Write(package::PackageDescription d) {
    std::optional<package::PackageFile> read =
        testsupport::WriteAndReadSaver(dir_.path(), d, package::ReadForm::Full, &path_);
    ASSERT_TRUE(read.has_value());
    data_ = std::move(*read);
  }

  SlideSources Sources() {
    SlideSources s;
    s.package = &data_;
    s.backdrop = &backdrop_;
    s.load_picture = &LoadPictureWithQt;
    s.random = [](int) { return 0; };
    return s;
  }

  static package::SlideEntry Slide(std::vector<uint8_t> bytes, const char* ext, int mode) {
    package::SlideEntry e;
    e.media.bytes = std::move(bytes);
    e.record.FileExt = ext;
    e.record.SizeMode = mode;
    return e;
  }

  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
  QImage backdrop_;
  std::string path_;
  package::PackageFile data_;
};

TEST_F(ComposerTest, PicturePlacedByModeOverTheBackdrop) {
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::red, 200, 100), "PNG"), ".png", 2));
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::blue, 200, 100), "BMP"), ".bmp", 1));
  Write(d);
  SlideComposer c;
  ComposedSlide s = c.Compose(Sources(), 0, false, 400, 300);
  ASSERT_EQ(s.status, ComposedSlide::Status::kPicture);
  EXPECT_EQ(c.ItemRect, (gfx::Rect{100, 100, 300, 200}));
  EXPECT_EQ(s.frame.GetPixel(150, 150), 0xFFFF0000u);
  EXPECT_EQ(s.frame.GetPixel(50, 50), 0xFF00FF00u);  // backdrop outside
  EXPECT_EQ(c.ShownItem, 0);

  s = c.Compose(Sources(), 1, false, 400, 300);
  EXPECT_EQ(s.frame.GetPixel(0, 0), 0xFF0000FFu);  // stretched over everything
  EXPECT_EQ(s.frame.GetPixel(399, 299), 0xFF0000FFu);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(s.temp_file)));  // the caller deletes it
}

TEST_F(ComposerTest, BlackMaskHidesThePictureAndWhiteShowsIt) {
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::red, 200, 100), "PNG"), ".png", 2));
  d.slides.back().record.MaskIndex = 0;
  package::MaskEntry mask;
  QImage m = Plain(Qt::black, 20, 10);
  for (int x = 10; x < 20; ++x)
    for (int y = 0; y < 10; ++y) m.setPixel(x, y, qRgb(255, 255, 255));
  mask.media.bytes = EncodeBytes(m, "PNG");
  mask.record.Format = 1;
  d.masks.push_back(mask);
  Write(d);
  SlideComposer c;
  const ComposedSlide s = c.Compose(Sources(), 0, false, 400, 300);
  ASSERT_EQ(s.status, ComposedSlide::Status::kPicture);
  EXPECT_EQ(s.frame.GetPixel(120, 150), 0xFF00FF00u);  // left half masked out
  EXPECT_EQ(s.frame.GetPixel(280, 150), 0xFFFF0000u);  // right half shown
}

// A mask whose file ends early is not loaded: as with any mask that fails, the picture is
// hidden (the backdrop shows), never masked by rows the file did not hold; one line says so.
TEST_F(ComposerTest, AMaskCutShortIsLeftOutAndSaysSo) {
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::red, 200, 100), "PNG"), ".png", 2));
  d.slides.back().record.MaskIndex = 0;
  package::MaskEntry mask;
  const std::vector<uint8_t> black = EncodeBytes(Plain(Qt::black, 400, 100), "BMP");
  mask.media.bytes.assign(black.begin(), black.begin() + black.size() / 2);
  mask.record.Format = 0;
  d.masks.push_back(mask);
  Write(d);
  SlideComposer c;
  testsupport::StderrCapture err;
  SlideSources sources = Sources();
  sources.load_picture = &LoadFullPicture;
  const ComposedSlide s = c.Compose(sources, 0, false, 400, 300);
  ASSERT_EQ(s.status, ComposedSlide::Status::kPicture);
  for (const int x : {120, 200, 280}) EXPECT_EQ(s.frame.GetPixel(x, 150), 0xFF00FF00u);
  EXPECT_NE(err.Text().find("slidesaver: mask 1 (.bmp): not loaded, the slide's picture is "
                            "hidden: the picture cannot be read"),
            std::string::npos)
      << err.Text();
}

TEST_F(ComposerTest, GifKeepsItsTransparentPixels) {
  // A 1 x 1 GIF whose only pixel is the transparent colour (Qt writes no GIFs).
  const std::vector<uint8_t> gif = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
      0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  package::PackageDescription d;
  d.slides.push_back(Slide(gif, ".GIF", 1));  // stretched over the whole frame
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::red, 2, 2), "PNG"), ".png", 1));
  Write(d);
  SlideComposer c;
  const ComposedSlide s = c.Compose(Sources(), 0, false, 400, 300);
  ASSERT_EQ(s.status, ComposedSlide::Status::kPicture);
  EXPECT_TRUE(c.IsGif);
  EXPECT_EQ(s.frame.GetPixel(200, 150), 0xFF00FF00u);  // the backdrop shows through
  EXPECT_FALSE(c.GifBase.Empty());
  // Other pictures are made opaque.
  EXPECT_EQ(c.Compose(Sources(), 1, false, 400, 300).frame.GetPixel(200, 150), 0xFFFF0000u);
}

TEST_F(ComposerTest, TransparentPngPixelsShowBlackNotTheColoursStoredUnderThem) {
  // Left half fully transparent over random colours, right half half-transparent orange.
  QImage png(40, 20, QImage::Format_ARGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      seed = seed * 1664525u + 1013904223u;
      png.setPixel(x, y, x < 20 ? (seed >> 8) & 0x00FFFFFFu : qRgba(200, 100, 51, 128));
    }
  }
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(png, "PNG"), ".png", 2));  // unscaled at (180, 140)
  Write(d);
  SlideComposer c;
  const ComposedSlide s = c.Compose(Sources(), 0, false, 400, 300);
  ASSERT_EQ(s.status, ComposedSlide::Status::kPicture);
  ASSERT_EQ(c.ItemRect, (gfx::Rect{180, 140, 220, 160}));
  for (int y = 140; y < 160; ++y) {
    for (int x = 180; x < 200; ++x) ASSERT_EQ(s.frame.GetPixel(x, y), 0xFF000000u) << x << "," << y;
  }
  // Each colour weighted by the opacity: 200 * 128 / 255 = 100.4, 100 -> 50.2, 51 -> 25.6, rounded.
  EXPECT_EQ(s.frame.GetPixel(210, 150), 0xFF64321Au);
  EXPECT_EQ(s.frame.GetPixel(50, 50), 0xFF00FF00u);  // the backdrop outside the picture
}

using testsupport::Photo;

// In the unscaled modes a large JPEG is decoded only where it reaches the frame; the frame
// must not change by a single pixel, whatever the image effects, the mask or the place.
TEST_F(ComposerTest, VisiblePartDecodeShowsTheSameFrameAsTheWholePicture) {
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(Photo(701, 517), "JPG"), ".jpg", 2));  // larger than 400x300
  d.slides.push_back(Slide(EncodeBytes(Photo(150, 90), "JPG"), ".jpg", 2));   // fits
  // Large too, but stored on its side (EXIF orientation 6): decoded whole, then turned.
  std::vector<uint8_t> turned = EncodeBytes(Photo(517, 701), "JPG");
  const std::string exif = testsupport::ExifSegment(6, false);
  turned.insert(turned.begin() + 2, exif.begin(), exif.end());
  d.slides.push_back(Slide(turned, ".jpg", 2));
  package::MaskEntry mask;
  QImage m(37, 23, QImage::Format_RGB32);  // stretched over the picture: never 1:1
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) m.setPixel(x, y, qRgb(0, 0, (x * 40 + y * 13) % 256));
  mask.media.bytes = EncodeBytes(m, "PNG");
  mask.record.Format = 1;
  d.masks.push_back(mask);
  Write(d);

  for (int index : {0, 1, 2}) {
    for (int mode : {2, 3}) {
      for (int effects = 0; effects < 8; ++effects) {  // mirror, flip, grey and their mixes
        for (int mask_index : {-1, 0}) {
          SCOPED_TRACE("item " + std::to_string(index) + " mode " + std::to_string(mode) +
                       " effects " + std::to_string(effects) + " mask " +
                       std::to_string(mask_index));
          package::SlideItemRecord& item = data_.items[index];
          item.SizeMode = mode;
          item.ImageEffects = effects;
          item.MaskIndex = mask_index;
          SlideSources sources = Sources();
          sources.random = [](int n) { return n / 3; };  // off-centre, the same each time
          sources.load_slide_picture = MakeSlidePictureLoader(400, 300);

          SlideComposer whole;
          const ComposedSlide expected = whole.Compose(sources, index, false, 400, 300);
          ASSERT_EQ(expected.status, ComposedSlide::Status::kPicture);
          ASSERT_TRUE(whole.ItemPart.IsEmpty());

          sources.load_slide_part = MakeSlidePartLoader();
          SlideComposer part;
          const ComposedSlide got = part.Compose(sources, index, false, 400, 300);
          ASSERT_EQ(got.status, ComposedSlide::Status::kPicture);
          EXPECT_EQ(part.ItemRect, whole.ItemRect);
          EXPECT_EQ(part.ItemSize, whole.ItemSize);
          EXPECT_EQ(part.ItemPart.IsEmpty(), index == 2) << "the part path taken or not";
          if (index == 0) {
            EXPECT_LT(part.ItemPicture.Width(), 701) << "only what reaches the frame";
            EXPECT_LT(part.ItemPicture.Height(), 517);
          }
          int differing = 0;
          for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
              differing += got.frame.GetPixel(x, y) != expected.frame.GetPixel(x, y);
          EXPECT_EQ(differing, 0);
        }
      }
    }
  }
}

TEST_F(ComposerTest, UndecodableOrMissingItemsFailWithoutTouchingState) {
  package::PackageDescription d;
  d.slides.push_back(Slide(EncodeBytes(Plain(Qt::red, 20, 10), "PNG"), ".png", 0));
  d.slides.push_back(Slide(std::vector<uint8_t>(300, 7), ".jpg", 0));
  Write(d);
  SlideComposer c;
  ASSERT_EQ(c.Compose(Sources(), 0, false, 400, 300).status, ComposedSlide::Status::kPicture);
  EXPECT_EQ(c.Compose(Sources(), 1, false, 400, 300).status, ComposedSlide::Status::kFailed);
  EXPECT_EQ(c.ShownItem, 0);
  EXPECT_EQ(c.Compose(Sources(), -1, false, 400, 300).status, ComposedSlide::Status::kNoItem);
  EXPECT_EQ(c.Compose(Sources(), 5, false, 400, 300).status, ComposedSlide::Status::kNoItem);
}

}  // namespace
}  // namespace slideshow
