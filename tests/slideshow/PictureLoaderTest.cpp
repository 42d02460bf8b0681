#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "slideshow/JpegDecoder.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/PictureSource.h"
#include "support/Application.h"
#include "support/PictureFiles.h"

namespace slideshow {
namespace {

// Smooth gradients with a few hard edges: what photos and their JPEG ringing look like.
QImage PhotoLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int r = (x * 255) / std::max(1, w - 1);
      const int g = (y * 255) / std::max(1, h - 1);
      const int b = ((x / 37 + y / 23) % 2) ? 200 : 40;
      row[x] = qRgb(r, g, b);
    }
  }
  return image;
}

struct Difference {
  int max = 0;
  double mean = 0;
};

// Per-channel difference of two same-sized images, both read as RGB32.
Difference Compare(const QImage& a_in, const QImage& b_in) {
  const QImage a = a_in.convertToFormat(QImage::Format_RGB32);
  const QImage b = b_in.convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(a.size(), b.size());
  Difference d;
  if (a.size() != b.size()) {
    d.max = 255;
    return d;
  }
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      for (int shift : {0, 8, 16}) {
        const int diff = std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF));
        d.max = std::max(d.max, diff);
        sum += diff;
      }
    }
  }
  d.mean = sum / (3.0 * a.width() * a.height());
  return d;
}

QImage ReadWithQt(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A progressive JPEG (SOF2): its scans are decoded through libjpeg's coefficient buffer.
QString SaveProgressive(const QString& path, const QImage& image) {
  QImageWriter writer(path, "JPEG");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(90);
  EXPECT_TRUE(writer.write(image));
  return path;
}

// A CMYK JPEG through libjpeg itself (Qt cannot write one): libjpeg stores it with an
// Adobe marker, inverted, like the files of Adobe's programs.
void WriteCmykJpeg(const QString& path, int w, int h) {
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(w) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      row[x * 4 + 0] = static_cast<JSAMPLE>(x * 255 / w);
      row[x * 4 + 1] = static_cast<JSAMPLE>(y * 255 / h);
      row[x * 4 + 2] = 128;
      row[x * 4 + 3] = static_cast<JSAMPLE>(255 - (x + y) % 64);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

// A two-frame animated GIF written by hand (Qt has no GIF writer): LZW with 9-bit codes and
// a clear code every 250 pixels, so the code table never grows. *first gets frame 0.
QByteArray TwoFrameGif(int w, int h, QImage* first) {
  QVector<QRgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = qRgb(i, 255 - i, (i * 5) & 255);
  auto le16 = [](QByteArray& out, int v) {
    out += char(v & 255);
    out += char((v >> 8) & 255);
  };
  QByteArray gif("GIF89a");
  le16(gif, w);
  le16(gif, h);
  gif += char(0xF7);  // global table of 256 colours
  gif += char(0);
  gif += char(0);
  for (QRgb c : palette) {
    gif += char(qRed(c));
    gif += char(qGreen(c));
    gif += char(qBlue(c));
  }
  gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
  for (int frame = 0; frame < 2; ++frame) {
    QImage indexed(w, h, QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) indexed.setPixel(x, y, (x + 3 * y + 100 * frame) & 255);
    }
    if (frame == 0) *first = indexed;
    gif += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms, no transparency
    gif += char(0x2C);
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, w);
    le16(gif, h);
    gif += char(0);
    gif += char(8);  // minimum code size
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
      bits |= uint32_t(code) << count;
      count += 9;
      while (count >= 8) {
        data += char(bits & 255);
        bits >>= 8;
        count -= 8;
      }
    };
    int since_clear = 250;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (since_clear == 250) {
          put(256);
          since_clear = 0;
        }
        put(indexed.pixelIndex(x, y));
        ++since_clear;
      }
    }
    put(257);
    if (count > 0) data += char(bits & 255);
    for (int at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      gif += char(block.size());
      gif += block;
    }
    gif += char(0);
  }
  gif += char(0x3B);
  return gif;
}

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Saves a picture of w x h under name in format (JPEG at quality 90 by default).
  QString Save(const QString& name, int w, int h, const char* format = "JPEG", int quality = 90) {
    const QString path = Path(name);
    EXPECT_TRUE(PhotoLike(w, h).save(path, format, quality)) << name.toStdString();
    return path;
  }

  QTemporaryDir dir_;
};

TEST(ReductionForTest, LargestFactorThatStillCoversTheBox) {
  struct Case {
    int w, h, max_w, max_h, expected;
  };
  const Case cases[] = {
      {6000, 4000, 1920, 1080, 2},                            // 1/4 would give 1500 < 1920 columns
      {1600, 1200, 400, 300, 4},                              // exactly the box
      {1600, 1200, 401, 300, 2},                              // one column short at 1/4
      {1600, 1200, 200, 150, 8},   {1600, 1200, 100, 50, 8},  // never beyond 1/8
      {1601, 1201, 401, 301, 4},                              // the decoder rounds sizes up
      {1000, 500, 1024, 768, 1},                              // already smaller than the box
      {8000, 1000, 1920, 1080, 1},  // a panorama: its height is all needed
      {4000, 6000, 1920, 1080, 2},  // portrait: 1/4 leaves 1000 columns
      {6000, 4000, 0, 0, 1},        // full size asked
      {6000, 4000, -1, 1080, 1},   {0, 4000, 1920, 1080, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReductionFor(c.w, c.h, c.max_w, c.max_h), c.expected)
        << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
  }
}

TEST(EighthsForTest, SmallestEighthThatStillCoversTheBox) {
  struct Case {
    int w, h, max_w, max_h, expected;
  };
  const Case cases[] = {
      {6000, 4000, 3840, 2160, 6},  // 5/8 gives 3750 < 3840 columns
      {6000, 4000, 1920, 1080, 3},  // 2/8 gives 1500 columns
      {1600, 1200, 400, 300, 2},    // exactly the box at 2/8
      {1600, 1200, 401, 300, 3},    // one column short at 2/8
      {1600, 1200, 100, 50, 1},     // never below 1/8
      {1601, 1201, 401, 301, 2},    // the decoder rounds sizes up: 2/8 gives 401 x 301
      {1000, 500, 1024, 768, 8},    // already smaller than the box
      {6000, 4000, 0, 0, 8},        // full size asked
      {0, 4000, 1920, 1080, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EighthsFor(c.w, c.h, c.max_w, c.max_h), c.expected)
        << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
  }
}

TEST_F(PictureLoaderTest, FullSizeJpegMatchesQtsDecode) {
  for (const char* name : {"photo.jpg", "grey.jpeg"}) {
    const QString path = Path(name);
    QImage source = PhotoLike(333, 217);  // odd sizes: partial blocks at both edges
    if (QString(name).startsWith("grey"))
      source = source.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_TRUE(source.save(path, "JPEG", 90));

    const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->image.size(), QSize(333, 217));
    EXPECT_EQ(picture->original_size, QSize(333, 217));
    const Difference d = Compare(picture->image, ReadWithQt(path));
    EXPECT_LE(d.max, 2) << name;
  }
}

TEST_F(PictureLoaderTest, ProgressiveJpegMatchesQtsDecodeAtFullAndReducedSize) {
  const QString path = SaveProgressive(Path("progressive.jpg"), PhotoLike(640, 480));
  ASSERT_TRUE(ReadBytes(path).contains(QByteArray("\xFF\xC2", 2)));
  const QImage qt = ReadWithQt(path);
  const std::optional<LoadedPicture> full = LoadPicture(path.toStdString(), 0, 0);
  ASSERT_TRUE(full);
  EXPECT_LE(Compare(full->image, qt).max, 2);
  const std::optional<LoadedPicture> half = LoadPicture(path.toStdString(), 320, 240);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->image.size(), QSize(320, 240));
  EXPECT_EQ(half->original_size, QSize(640, 480));
  EXPECT_LT(
      Compare(half->image, qt.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
          .mean,
      8.0);
}

TEST_F(PictureLoaderTest, CmykJpegMatchesQtsDecode) {
  const QString path = Path("cmyk.jpg");
  WriteCmykJpeg(path, 120, 80);
  const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->image.size(), QSize(120, 80));
  const QImage qt = ReadWithQt(path);
  ASSERT_FALSE(qt.isNull());
  EXPECT_LE(Compare(picture->image, qt).max, 2);
  // Not all black or all white: the inversion is the one Qt applies, not its opposite.
  EXPECT_NE(picture->image.pixel(60, 40), picture->image.pixel(0, 0));
}

TEST_F(PictureLoaderTest, ReducedDecodeKeepsTheOriginalSizeAndLooksTheSame) {
  struct Case {
    int w, h, max_w, max_h;
    QSize decoded;
  };
  const Case cases[] = {
      {1600, 1200, 400, 300, {400, 300}}, {1600, 1200, 401, 300, {600, 450}},
      {1601, 1201, 401, 301, {401, 301}}, {1600, 1200, 150, 100, {200, 150}},
      {1600, 1200, 0, 0, {1600, 1200}},   {640, 480, 1920, 1080, {640, 480}},
  };
  for (const Case& c : cases) {
    const QString path = Save(QString("r%1x%2.jpg").arg(c.w).arg(c.h), c.w, c.h);
    const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), c.max_w, c.max_h);
    ASSERT_TRUE(picture);
    // JPEG files come as a bitmap, the others as an image.
    const QSize decoded = picture->image.isNull()
                              ? QSize(picture->pixels.Width(), picture->pixels.Height())
                              : picture->image.size();
    EXPECT_EQ(decoded, c.decoded) << c.w << "x" << c.h << " in " << c.max_w;
    EXPECT_EQ(picture->original_size, QSize(c.w, c.h));
    // What the viewer sees: Qt's full decode scaled to the same size.
    const QImage expected =
        ReadWithQt(path).scaled(c.decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Two resamplings of sharp stripes differ by a fraction of a pixel at their edges; a
    // wrong row, channel order or factor differs by tens of levels on average.
    const Difference d = Compare(picture->image, expected);
    EXPECT_LT(d.mean, 8.0) << c.w << "x" << c.h << " in " << c.max_w;
  }
}

TEST_F(PictureLoaderTest, SlideLoaderReducesOnlyInModesThatScaleDown) {
  const QString big = Save("big.jpg", 1600, 1200);
  const QString small = Save("small.jpg", 300, 200);
  const QString big_png = Save("big.png", 1600, 1200, "PNG", -1);
  const SlidePictureLoadFn load = MakeSlidePictureLoader(400, 300);
  struct Case {
    QString path;
    int mode;
    QSize decoded;
  };
  const Case cases[] = {
      {big, 0, {400, 300}},     {big, 1, {400, 300}},       {big, 4, {400, 300}},
      {big, 5, {400, 300}},     {big, 7, {400, 300}},       {big, 2, {1600, 1200}},
      {big, 3, {1600, 1200}},   {small, 4, {300, 200}},     {small, 0, {300, 200}},
      {big_png, 0, {400, 300}}, {big_png, 2, {1600, 1200}},
  };
  for (const Case& c : cases) {
    const std::optional<LoadedPicture> picture = load(c.path.toStdString(), c.mode);
    ASSERT_TRUE(picture) << c.path.toStdString();
    // JPEG files come as a bitmap, the others as an image.
    const QSize decoded = picture->image.isNull()
                              ? QSize(picture->pixels.Width(), picture->pixels.Height())
                              : picture->image.size();
    EXPECT_EQ(decoded, c.decoded) << QFileInfo(c.path).fileName().toStdString() << " mode "
                                  << c.mode;
    EXPECT_EQ(picture->original_size, QFileInfo(c.path).fileName().startsWith("small")
                                          ? QSize(300, 200)
                                          : QSize(1600, 1200));
  }
}

TEST_F(PictureLoaderTest, OtherFormatsThroughQtReaders) {
  const QImage source = PhotoLike(64, 48);
  for (const char* format : {"BMP", "PNG", "TIFF", "WEBP"}) {  // WebP at 100 is lossless
    const QString path = Path(QString("a.") + QString(format).toLower());
    ASSERT_TRUE(source.save(path, format, 100)) << format;
    const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
    ASSERT_TRUE(picture) << format;
    EXPECT_EQ(picture->original_size, QSize(64, 48));
    EXPECT_EQ(Compare(picture->image, source).max, 0) << format;
  }
}

TEST_F(PictureLoaderTest, AnimatedGifGivesItsFirstFrame) {
  QImage first;
  const QString path = Path("anim.gif");
  WriteFile(path, TwoFrameGif(40, 30, &first));
  ASSERT_EQ(QImageReader(path).imageCount(), 2);
  const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->original_size, QSize(40, 30));
  EXPECT_EQ(Compare(picture->image, first).max, 0);
}

TEST_F(PictureLoaderTest, ContentDecidesWhenTheExtensionLies) {
  const QImage source = PhotoLike(50, 40);
  struct Case {
    const char* name;
    const char* format;
  };
  const Case cases[] = {
      {"png_inside.JPG", "PNG"}, {"jpeg_inside.png", "JPEG"}, {"jpeg_inside.bmp", "JPEG"},
      {"upper.JPEG", "JPEG"},    {"odd.JfIf", "JPEG"},        {"noext", "JPEG"},
  };
  for (const Case& c : cases) {
    const QString path = Path(c.name);
    ASSERT_TRUE(source.save(path, c.format, 95)) << c.name;
    const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->image.size(), QSize(50, 40)) << c.name;
    // Qt's decode found by content alone is the reference (exact for the PNG).
    EXPECT_LE(Compare(picture->image, ReadWithQt(path)).max, 2) << c.name;
  }
}

TEST_F(PictureLoaderTest, BrokenFilesGiveNothing) {
  const QByteArray jpeg = ReadBytes(Save("good.jpg", 400, 300));
  ASSERT_GT(jpeg.size(), 1000);
  QByteArray garbage(4096, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) >> 3);
  QByteArray scrambled = jpeg;
  // Overwrite the middle of the scan with bytes that are no valid Huffman codes.
  for (int i = jpeg.size() / 3; i < jpeg.size() / 3 + 200; ++i) scrambled[i] = '\xFF';
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"empty.jpg", QByteArray()},
      {"half.jpg", jpeg.left(jpeg.size() / 2)},
      {"header_only.jpg", jpeg.left(700)},
      {"garbage.jpg", garbage},
      {"soi_then_garbage.jpg", QByteArray("\xFF\xD8", 2) + garbage},
      {"scrambled.jpg", scrambled},
      {"half_png.png", ReadBytes(Save("good.png", 300, 200, "PNG", -1)).left(500)},
  };
  for (const Case& c : cases) {
    const QString path = Path(c.name);
    WriteFile(path, c.bytes);
    for (int box : {0, 100}) {
      EXPECT_FALSE(LoadPicture(path.toStdString(), box, box)) << c.name << " box " << box;
    }
  }
  EXPECT_FALSE(LoadPicture(Path("missing.jpg").toStdString(), 0, 0));
  const base::Result<LoadedPicture> half = DecodeJpegFile(Path("half.jpg").toStdString(), 0, 0);
  EXPECT_FALSE(half.ok());
  EXPECT_FALSE(half.error().empty());
}

// Slides, masks, the background, the logo and the preview picture all load through these
// loaders: a picture of any format whose file ends early is refused, at full and at reduced
// size, instead of showing rows the file never held.
TEST_F(PictureLoaderTest, PicturesCutShortAreRefusedInEveryFormat) {
  const QImage pattern = testsupport::TestPattern(470, 62);
  for (const testsupport::PictureFile& picture : testsupport::PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    ASSERT_FALSE(picture.bytes.isEmpty()) << "no encoder";
    const QString whole = Path(QString::fromLatin1(picture.name) + picture.ext);
    ASSERT_TRUE(testsupport::WriteFile(whole, picture.bytes));
    ASSERT_TRUE(LoadPicture(whole.toStdString(), 0, 0));
    ASSERT_TRUE(LoadFullPicture(whole.toStdString()));
    for (const qsizetype cut : testsupport::CutPoints(picture.bytes)) {
      SCOPED_TRACE(cut);
      const QString path =
          Path(QStringLiteral("cut-%1-%2%3").arg(picture.name).arg(cut).arg(picture.ext));
      ASSERT_TRUE(testsupport::WriteFile(path, picture.bytes.left(cut)));
      for (const int box : {0, 100}) EXPECT_FALSE(LoadPicture(path.toStdString(), box, box));
      EXPECT_FALSE(LoadFullPicture(path.toStdString()));
      EXPECT_FALSE(LoadPictureWithQt(path.toStdString()));
    }
  }
}

// The part decode crops inside libjpeg; it must give exactly the pixels of the whole decode
// at the same place, for every kind of JPEG and any part (the crop's edges are where
// libjpeg's smoothing of the colour planes would differ).
TEST_F(PictureLoaderTest, PartDecodeGivesTheWholeDecodesPixels) {
  const QString grey = Path("grey.jpg");
  ASSERT_TRUE(PhotoLike(701, 517).convertToFormat(QImage::Format_Grayscale8).save(grey, "JPEG"));
  WriteCmykJpeg(Path("cmyk.jpg"), 701, 517);
  const QString files[] = {Save("baseline.jpg", 701, 517),
                           SaveProgressive(Path("progressive.jpg"), PhotoLike(701, 517)), grey,
                           Path("cmyk.jpg")};
  const gfx::Rect parts[] = {
      {0, 0, 701, 517},      // all of it
      {100, 50, 400, 300},   // inside, edges off the block boundaries
      {96, 48, 400, 304},    // inside, edges on them
      {333, 201, 701, 517},  // down to both far edges (partial blocks)
      {5, 511, 9, 517},      // a sliver of the last rows
      {-20, -20, 30, 30},    // asked beyond the picture: clipped
  };
  for (const QString& file : files) {
    const std::optional<LoadedPicture> whole = LoadPicture(file.toStdString(), 0, 0);
    ASSERT_TRUE(whole) << file.toStdString();
    for (const gfx::Rect& want : parts) {
      SCOPED_TRACE(file.toStdString() + " part " + std::to_string(want.Left) + "," +
                   std::to_string(want.Top) + "," + std::to_string(want.Right) + "," +
                   std::to_string(want.Bottom));
      QSize seen;
      PicturePart part;
      const base::Status decoded = DecodeJpegPart(
          file.toStdString(),
          [&](QSize own) {
            seen = own;
            return want;
          },
          &part);
      ASSERT_TRUE(decoded.ok()) << decoded.error();
      EXPECT_EQ(seen, QSize(701, 517));
      EXPECT_EQ(part.own_size, QSize(701, 517));
      EXPECT_EQ(part.rect, gfx::Intersect(want, gfx::Rect{0, 0, 701, 517}));
      ASSERT_EQ(part.pixels.Width(), part.rect.Width());
      ASSERT_EQ(part.pixels.Height(), part.rect.Height());
      int differing = 0;
      for (int y = 0; y < part.pixels.Height(); ++y) {
        const auto* expected =
            reinterpret_cast<const QRgb*>(whole->image.constScanLine(part.rect.Top + y)) +
            part.rect.Left;
        for (int x = 0; x < part.pixels.Width(); ++x)
          differing += part.pixels.GetPixel(x, y) != expected[x];
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(PictureLoaderTest, PartDecodeFailsWhereTheWholeDecodeFails) {
  const QByteArray jpeg = ReadBytes(Save("tall.jpg", 300, 900));
  // Cut off in the lower half: the top rows alone are intact, but the picture is not.
  const QString cut = Path("cut.jpg");
  WriteFile(cut, jpeg.left(jpeg.size() * 2 / 3));
  ASSERT_FALSE(LoadPicture(cut.toStdString(), 0, 0));
  const auto top = [](QSize) { return gfx::Rect{0, 0, 300, 100}; };
  PicturePart part;
  const base::Status decoded = DecodeJpegPart(cut.toStdString(), top, &part);
  EXPECT_FALSE(decoded.ok());
  EXPECT_FALSE(decoded.error().empty());

  // Not a JPEG, missing, or nothing of it needed: the caller loads the file whole.
  const QString png = Save("picture.png", 300, 200, "PNG", -1);
  EXPECT_FALSE(DecodeJpegPart(png.toStdString(), top, &part).ok());
  EXPECT_FALSE(DecodeJpegPart(Path("missing.jpg").toStdString(), top, &part).ok());
  EXPECT_FALSE(DecodeJpegPart(
                   Path("tall.jpg").toStdString(),
                   [](QSize) {
                     return gfx::Rect{400, 0, 500, 10};
                   },
                   &part)
                   .ok());
  EXPECT_TRUE(MakeSlidePartLoader()(Path("tall.jpg").toStdString(), top, &part));
}

TEST_F(PictureLoaderTest, FileMissingOnlyItsEndMarkerStillLoads) {
  const QByteArray jpeg = ReadBytes(Save("whole.jpg", 200, 100));
  ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));
  const QString path = Path("no_eoi.jpg");
  WriteFile(path, jpeg.left(jpeg.size() - 2));
  const std::optional<LoadedPicture> picture = LoadPicture(path.toStdString(), 0, 0);
  ASSERT_TRUE(picture);
  EXPECT_LE(Compare(picture->image, ReadWithQt(Path("whole.jpg"))).max, 2);
}

// The decoder reads a file in large blocks: segments it skips (camera makers' notes, ICC
// profiles) that run across the end of a block, and a picture that starts blocks later,
// decode as without them.
TEST_F(PictureLoaderTest, LargeSkippedSegmentsBeforeThePicture) {
  const QString plain = Save("plain.jpg", 301, 199);
  const QByteArray jpeg = ReadBytes(plain);
  // Eleven APP15 segments of nearly 64 KiB each: 704 KiB, across several blocks.
  QByteArray segments;
  for (int i = 0; i < 11; ++i) {
    const int length = 65533;
    segments += QByteArray("\xFF\xEF", 2);
    segments += char(length >> 8);
    segments += char(length & 0xFF);
    segments += QByteArray(length - 2, char('a' + i));
  }
  const QString padded = Path("padded.jpg");
  WriteFile(padded, jpeg.left(2) + segments + jpeg.mid(2));
  const std::optional<LoadedPicture> want = LoadPicture(plain.toStdString(), 0, 0);
  ASSERT_TRUE(want);
  for (const int box : {0, 100}) {
    const std::optional<LoadedPicture> got = LoadPicture(padded.toStdString(), box, box);
    const std::optional<LoadedPicture> reduced = LoadPicture(plain.toStdString(), box, box);
    ASSERT_TRUE(got) << box;
    ASSERT_TRUE(reduced) << box;
    EXPECT_EQ(got->image, reduced->image) << box;
  }
  // Cut inside the skipped segments: an error, not a picture.
  const QString cut = Path("cut.jpg");
  WriteFile(cut, jpeg.left(2) + segments.left(300000));
  EXPECT_FALSE(LoadPicture(cut.toStdString(), 0, 0));
}

// The start-of-frame header of a baseline JPEG made by Qt: FF C0, length, precision, then
// height and width.
int FindFrameHeader(const QByteArray& jpeg) {
  for (int i = 2; i + 9 < jpeg.size(); ++i) {
    if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0) return i;
  }
  return -1;
}

TEST_F(PictureLoaderTest, AbsurdDimensionsAreRefused) {
  QByteArray jpeg = ReadBytes(Save("small_frame.jpg", 64, 64));
  const int sof = FindFrameHeader(jpeg);
  ASSERT_GT(sof, 0);
  for (int i : {5, 7}) jpeg[sof + i] = '\xEA';  // 60000 x 60000
  for (int i : {6, 8}) jpeg[sof + i] = '\x60';
  const QString path = Path("huge.jpg");
  WriteFile(path, jpeg);
  for (int box : {0, 640}) {
    const base::Result<LoadedPicture> decoded = DecodeJpegFile(path.toStdString(), box, box);
    EXPECT_FALSE(decoded.ok()) << box;
    EXPECT_NE(decoded.error().find("larger"), std::string::npos) << decoded.error();
    EXPECT_FALSE(LoadPicture(path.toStdString(), box, box));
  }
}

TEST_F(PictureLoaderTest, ForgedProgressiveHeaderCannotClaimGiantBuffers) {
  // 20000 x 20000 decoded at 1/8 is a small picture, but a progressive decode keeps every
  // coefficient of the full picture: over a gigabyte, which libjpeg must refuse to take.
  QByteArray jpeg = ReadBytes(SaveProgressive(Path("p.jpg"), PhotoLike(64, 64)));
  const int sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
  ASSERT_GT(sof, 0);
  for (int i : {5, 7}) jpeg[sof + i] = '\x4E';
  for (int i : {6, 8}) jpeg[sof + i] = '\x20';
  const QString path = Path("giant_progressive.jpg");
  WriteFile(path, jpeg);
  const base::Result<LoadedPicture> decoded = DecodeJpegFile(path.toStdString(), 640, 640);
  EXPECT_FALSE(decoded.ok());
  // libjpeg's words for a request over its memory cap (without the cap it would take the
  // gigabyte and fail only later, on the missing scan data).
  EXPECT_NE(decoded.error().find("Backing store"), std::string::npos) << decoded.error();
}

}  // namespace
}  // namespace slideshow
