/*
 * Checks LoadPreviewPicture on four inputs: a saver file whose package holds a bitmap preview, one
 * with an empty preview, a file that is no package, and damaged preview bytes. Each case captures
 * standard error around the load. It then checks whether a picture came back, and its size and a
 * pixel when one did. It also checks that exactly one slidesaver line appears when a message is
 * expected and nothing otherwise, and that the temporary folder holds no files afterwards.
 */
#include "slideshow/PreviewPicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/TempFolder.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/StderrCapture.h"

namespace slideshow {
namespace {

TEST(PreviewPictureTest, ThePackagesPreviewPictureOrNoneAndSaysWhyOnlyWhenOneIsThere) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testsupport::EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", dir.path().toStdString());
  const QImage blue = testsupport::Plain(Qt::blue, 40, 30);
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> preview;  // none: no package at all
    bool shown;
    // Never null; the empty string marks the cases where standard error must stay empty.
    const char* said;  // the line on standard error, empty when nothing is said
  };
  const Case cases[] = {
      {"a bitmap", testsupport::EncodeBytes(blue, "bmp"), true, ""},
      {"no preview picture: black", std::vector<uint8_t>{}, false, ""},
      {"not a package: black", std::nullopt, false, ""},
      {"a damaged picture", std::vector<uint8_t>(300, 0x42), false,
       "slidesaver: preview picture (.BMP): not shown: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.filePath("saver.scr").toStdString();
    if (c.preview) {
      package::PackageDescription d = testsupport::SlidesPackage({blue});
      d.preview_picture = *c.preview;
      ASSERT_TRUE(testsupport::WriteSaverFile(path, d, testsupport::StandInRuntime(dir.path())));
    } else {
      // Without preview bytes, the file made by StandInRuntime is loaded directly in place of a
      // saver file.
      path = testsupport::StandInRuntime(dir.path());
    }
    testsupport::StderrCapture err;
    const std::optional<QImage> picture = LoadPreviewPicture(path);
    const std::string text = err.Text();
    // ASSERT rather than EXPECT, because the pixel checks below dereference the picture.
    ASSERT_EQ(picture.has_value(), c.shown);
    if (picture) {
      EXPECT_EQ(picture->size(), blue.size());
      EXPECT_EQ(picture->pixel(20, 15), blue.pixel(20, 15));
    }
    if (*c.said) {
      // The decoder's own complaints may come too; ours is one line.
      const size_t at = text.find(c.said);
      EXPECT_NE(at, std::string::npos) << text;
      // Searching again from one past the match fails the test on a second slidesaver line, while
      // other decoder output is allowed.
      EXPECT_EQ(text.find("slidesaver:", at + 1), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "");
    }
    // Nothing is left in the run's temporary folder.
    const QDir temp(QString::fromStdString(platform::GetTempFolder()));
    // Checked inside the loop, so a file left by any single case is caught.
    EXPECT_EQ(temp.entryList(QDir::Files), QStringList());
  }
}

}  // namespace
}  // namespace slideshow
