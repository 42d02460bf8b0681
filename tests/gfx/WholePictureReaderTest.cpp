#include "gfx/WholePictureReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "gfx/BitmapImage.h"
#include "support/PictureFiles.h"

namespace {

using testsupport::CutPoints;
using testsupport::PictureFile;
using testsupport::PictureFilesOf;
using testsupport::TestPattern;
using testsupport::WriteFile;

// Leaves freed blocks of `size` bytes full of 0xAB for the allocator to hand out next, so a
// picture whose pixels were never written shows it instead of a lucky zero.
void PoisonFreedMemory(size_t size) {
  void* blocks[8];
  for (void*& block : blocks) {
    block = std::malloc(size);
    std::memset(block, 0xAB, size);
  }
  for (void* block : blocks) std::free(block);
}

// Every format, cut short anywhere, is refused with a reason; whole, it reads as written.
// Qt's own readers hand back the cut pictures: the bitmap with rows of whatever the memory
// held, the others half decoded.
TEST(WholePictureReader, RefusesEveryFormatCutShortAndReadsItWhole) {
  const QImage pattern = TestPattern(470, 62);
  QTemporaryDir dir;
  for (const PictureFile& picture : PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    ASSERT_FALSE(picture.bytes.isEmpty()) << "no encoder";
    const QString whole = dir.filePath(QString::fromLatin1(picture.name) + picture.ext);
    ASSERT_TRUE(WriteFile(whole, picture.bytes));
    const base::Result<QImage> image = gfx::ReadWholePicture(whole);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->size(), pattern.size());
    if (picture.lossless) {
      EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), pattern);
    }
    for (const qsizetype cut : CutPoints(picture.bytes)) {
      SCOPED_TRACE(cut);
      const QString path = dir.filePath(QStringLiteral("cut-%1%2").arg(cut).arg(picture.ext));
      ASSERT_TRUE(WriteFile(path, picture.bytes.left(cut)));
      const base::Result<QImage> cut_image = gfx::ReadWholePicture(path);
      EXPECT_FALSE(cut_image.ok());
      EXPECT_FALSE(cut_image.error().empty());
      gfx::Bitmap32 bitmap(2, 2);
      EXPECT_FALSE(gfx::LoadBitmapFile(bitmap, path).ok());
      EXPECT_EQ(bitmap.Width(), 2) << "a failed load keeps the old picture";
    }
  }
}

// The same cut pictures read from memory, as the GIF animation reads its frames.
TEST(WholePictureReader, RefusesACutPictureHeldInMemory) {
  const QImage pattern = TestPattern(200, 40);
  for (const PictureFile& picture : PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    const QByteArray cut = picture.bytes.left(picture.bytes.size() / 2);
    gfx::WholePictureReader half(&cut, {});
    EXPECT_FALSE(half.Read().ok());
    gfx::WholePictureReader whole(&picture.bytes, {});
    const base::Result<QImage> read = whole.Read();
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_FALSE(read->isNull());
  }
}

// Pixels a run-length bitmap skips take colour 0 on every run, instead of memory that was
// never the file's.
TEST(WholePictureReader, PixelsARunLengthBitmapSkipsAreColourZero) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skips.bmp"));
  ASSERT_TRUE(WriteFile(path, testsupport::RunLengthBitmapWithSkippedPixels()));
  for (int run = 0; run < 3; ++run) {
    PoisonFreedMemory(300 * 2);
    const base::Result<QImage> read = gfx::ReadWholePicture(path);
    ASSERT_TRUE(read.ok()) << read.error();
    const QImage& image = read.value();
    ASSERT_EQ(image.size(), QSize(300, 2));
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(image.pixel(x, 0), green) << "top row, x " << x;
      ASSERT_EQ(image.pixel(x, 1), x < 2 ? green : blue) << "bottom row, x " << x;
    }
  }
}

TEST(WholePictureReader, MissingFileSaysWhy) {
  const base::Result<QImage> missing = gfx::ReadWholePicture(QStringLiteral("/nonexistent/x.png"));
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

}  // namespace
