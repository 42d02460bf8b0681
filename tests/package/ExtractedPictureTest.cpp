/*
 * Checks ReadExtractedPicture, which extracts an embedded picture to a named file, hands that path
 * to a reader callback and removes the file whatever happens. A package with a blue BMP preview is
 * written and read back once; each case then changes one input, the reader, the destination name
 * or the range, and compares either a pixel of the result or the error text.
 */
#include "package/ExtractedPicture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "support/Images.h"
#include "support/Saver.h"

namespace package {
namespace {

// Each way through: the picture read, or the step that failed named; the extracted file is
// gone afterwards either way, and the reader sees the extracted bytes.
TEST(ExtractedPictureTest, ThePictureOrWhyAndTheFileGoneEitherWay) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage blue = testsupport::Plain(Qt::blue, 8, 6);
  PackageDescription d = testsupport::SlidesPackage({blue});
  // The preview is the same 8x6 blue picture stored as BMP, so a pixel read from the file can be
  // compared with blue.
  d.preview_picture = testsupport::EncodeBytes(blue, "bmp");
  const std::optional<PackageFile> package = testsupport::WriteAndReadSaver(dir.path(), d);
  ASSERT_TRUE(package);
  const EmbeddedRange preview = SectionRange(*package, EmbeddedKind::PreviewPicture);
  EmbeddedRange outside = preview;
  outside.offset = 1 << 30;  // past the end of the package body
  const std::string file = dir.filePath("SSIMG.BMP").toStdString();
  const PictureFileReader reads = [&](const std::string& path) -> base::Result<QImage> {
    // The reader checks the file exists while it reads, so extraction comes before the read and
    // removal after it.
    EXPECT_TRUE(std::filesystem::exists(path));
    return QImage(QString::fromStdString(path));
  };
  const PictureFileReader refuses = [](const std::string&) {
    return base::Result<QImage>::Error("the file ends before the picture does");
  };
  struct Case {
    const char* name;
    EmbeddedRange range;
    std::string file;
    const PictureFileReader& read;
    const char* error;  // empty: the picture comes back
  };
  const Case cases[] = {
      {"read", preview, file, reads, ""},
      {"the reader's reason", preview, file, refuses, "the file ends before the picture does"},
      {"no temporary folder", preview, "", reads, "no private temporary folder"},
      {"not extracted", outside, file, reads, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Result<QImage> picture = ReadExtractedPicture(*package, c.range, c.file, c.read);
    // Checks the fixed name, not c.file: in the case with no destination the name must still never
    // appear.
    EXPECT_FALSE(std::filesystem::exists(file));
    if (*c.error == '\0') {
      ASSERT_TRUE(picture.ok()) << picture.error();
      EXPECT_EQ(picture->pixel(4, 3), blue.pixel(4, 3));
    } else {
      ASSERT_FALSE(picture.ok());
      // A '*' accepts any message, since that failure's wording is not pinned.
      if (*c.error != '*') {
        EXPECT_EQ(picture.error(), c.error);
      }
      EXPECT_NE(picture.error(), "");
    }
  }
}

}  // namespace
}  // namespace package
