#include "SaverFixture.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "app/RunModeFlags.h"
#include "common/QtTestApp.h"

namespace app::testing {
namespace {

std::vector<uint8_t> BmpBytes(QColor color) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return {bytes.begin(), bytes.end()};
}

}  // namespace

package::PackageDescription TwoSlidePackage() {
  package::PackageDescription d;
  d.strings.Title = "Test Saver";
  for (QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
    package::SlideEntry slide;
    slide.record.FileExt = ".BMP";
    slide.media.bytes = BmpBytes(c);
    d.slides.push_back(slide);
  }
  return d;
}

std::string WriteTestSaver(const QTemporaryDir& dir, const std::string& name,
                           const package::PackageDescription& description) {
  const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
  const package::Status status = package::WriteSaver(RuntimePath(), path, description);
  EXPECT_TRUE(status.ok()) << status.error();
  return path;
}

void WindowTest::SetUp() {
  testsupport::EnsureQtApplication();
  ASSERT_TRUE(dir_.isValid());
  qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
  Flags() = RunModeFlags{};
}

}  // namespace app::testing
