// The saver as a user meets it on an X display: a key ends the run, the exit link goes to
// the desktop's opener, the exit banner appears and a click on it opens its link; F2 makes
// the shown slide the desktop's wallpaper through the real gsettings. A package played with
// the package switch from another file does all of it from that file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>

#include "SaverFixture.h"
#include "extras/StandInOpener.h"
#include "slideshow/PictureLoader.h"
#include "support/Application.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace app {
namespace {

class ExitExtrasProcessTest : public ::testing::Test {
 protected:
  // Without key repeat by default: a key held while the saver is busy would otherwise be seen
  // as pressed and released again.
  explicit ExitExtrasProcessTest(const QStringList& server_arguments = {"-r"})
      : x_(1024, 768, server_arguments) {}

  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(x_.Display().isEmpty()) << "Xvfb could not be started";
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("PATH", QString::fromLocal8Bit(qgetenv("PATH")));  // with the stand-in opener
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env_.insert("XDG_DATA_HOME", dir_.filePath("data"));
    env_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    env_.insert("GSETTINGS_BACKEND", "keyfile");
    env_.insert("XDG_CURRENT_DESKTOP", "GNOME");
    env_.remove("DBUS_SESSION_BUS_ADDRESS");
    env_.insert("SLIDESAVER_TRACE", dir_.filePath("trace.txt"));
    QDir().mkpath(dir_.filePath("run"));
    QFile::setPermissions(dir_.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void TearDown() override {
    if (saver_.state() != QProcess::NotRunning) {
      saver_.kill();
      saver_.waitForFinished(5000);
    }
  }

  QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // Starts the saver and waits until its full-screen window is on the display. With
  // `package_switch` the bare run-time plays the saver's package ("--package").
  void Start(const package::PackageDescription& d, bool package_switch = false) {
    const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);
    QFile::remove(dir_.filePath("trace.txt"));
    saver_.setProcessEnvironment(env_);
    if (package_switch) {
      saver_.start(QString::fromStdString(testsupport::RuntimePath()),
                   {"--package", QString::fromStdString(scr), "/s"});
    } else {
      saver_.start(QString::fromStdString(scr), {"/s"});
    }
    ASSERT_TRUE(saver_.waitForStarted(10000));
    QString id;
    // Generous: the machine may be busy with other builds.
    ASSERT_TRUE(testsupport::WaitUntil(
                    [&] {
                      id = Tool("xdotool", {"search", "--onlyvisible", "--name",
                                            "^" + QString::fromStdString(d.strings.Title) + "$"});
                      return !id.isEmpty() || saver_.waitForFinished(1);
                    },
                    60000) &&
                !id.isEmpty())
        << "no saver window; running: " << (saver_.state() == QProcess::Running) << ", exit code "
        << saver_.exitCode() << ", stderr " << saver_.readAllStandardError().toStdString()
        << ", trace:\n"
        << Trace();
    Tool("xdotool", {"windowfocus", "--sync", id.split('\n').first()});
  }

  // What the saver marked on its way, for failure messages.
  std::string Trace() const {
    QFile f(dir_.filePath("trace.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  bool Ended(int timeout_ms) { return saver_.waitForFinished(timeout_ms); }

  QTemporaryDir dir_;
  testsupport::XServer x_;
  extras::testing::StandInOpener opener_;
  QProcessEnvironment env_;
  QProcess saver_;
};

TEST_F(ExitExtrasProcessTest, KeyEndsTheRunOpensTheExitLinkThenTheBannerOpensItsOwn) {
  QImage banner(468, 60, QImage::Format_RGB32);
  banner.fill(Qt::darkGreen);
  for (const auto& [with_link, package_switch] :
       {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
    SCOPED_TRACE(with_link ? "banner with a link" : "banner without a link");
    SCOPED_TRACE(package_switch ? "played with --package" : "the saver itself");
    QFile::remove(opener_.Log());
    package::PackageDescription d = testing::TwoSlidePackage();
    d.trailer.ExitMouseMove = false;
    d.trailer.ExitMouseButton = false;
    d.trailer.Seconds = 60;
    d.strings.ExitLink = "example.com/after-the-show";
    d.strings.ExitBannerLink = with_link ? "https://example.com/banner" : "";
    d.trailer.ExitBannerExt = ".bmp";
    d.exit_banner = testsupport::EncodeBytes(banner, "BMP");
    Start(d, package_switch);

    Tool("xdotool", {"key", "a"});
    EXPECT_EQ(opener_.WaitForCalls(1), QStringList{"1|http://example.com/after-the-show"});
    QString id;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          id = Tool("xdotool", {"search", "--onlyvisible", "--name", "^Exit Banner$"});
          return !id.isEmpty();
        },
        20000));
    const QString geometry = Tool("xdotool", {"getwindowgeometry", id});
    EXPECT_TRUE(geometry.contains("Position: 278,354")) << geometry.toStdString();
    EXPECT_TRUE(geometry.contains("Geometry: 468x60")) << geometry.toStdString();
    EXPECT_EQ(saver_.state(), QProcess::Running);  // the banner holds the end of the run

    Tool("xdotool", {"mousemove", "--window", id, "200", "30", "click", "1"});
    ASSERT_TRUE(Ended(20000));
    EXPECT_EQ(saver_.exitCode(), 0);
    const QStringList expected = with_link ? QStringList{"1|http://example.com/after-the-show",
                                                         "1|https://example.com/banner"}
                                           : QStringList{"1|http://example.com/after-the-show"};
    EXPECT_EQ(opener_.WaitForCalls(expected.size(), with_link ? 10000 : 500), expected);
  }
}

TEST_F(ExitExtrasProcessTest, F2MakesTheShownSlideTheGnomeWallpaperAndKeepsTheSaverRunning) {
  QImage picture(61, 37, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 4, y * 6, (x ^ y) * 3));
  }
  const std::vector<uint8_t> jpeg = testsupport::EncodeBytes(picture, "JPG");
  const std::vector<uint8_t> bmp = testsupport::EncodeBytes(picture, "BMP");
  const QString wallpaper = dir_.filePath("data/slidesaver/Screen Saver Wallpaper.bmp");
  const QString uri = "'" + QUrl::fromLocalFile(wallpaper).toString(QUrl::FullyEncoded) + "'";

  const struct {
    const char* ext;
    const std::vector<uint8_t>& bytes;
    bool package_switch;
  } cases[] = {{".JPG", jpeg, false}, {".BMP", bmp, false}, {".BMP", bmp, true}};
  for (const auto& [ext, bytes, package_switch] : cases) {
    SCOPED_TRACE(ext);
    SCOPED_TRACE(package_switch ? "played with --package" : "the saver itself");
    QFile::remove(wallpaper);
    Tool("gsettings", {"reset", "org.gnome.desktop.background", "picture-uri"});
    package::PackageDescription d;
    d.strings.Title = "Wallpaper Saver";
    package::SlideEntry slide;
    slide.record.FileExt = ext;
    slide.record.SizeMode = 1;  // stretched over the screen: the frame is not the picture
    slide.media.bytes = bytes;
    d.slides.push_back(slide);
    d.trailer.WallpaperKey = true;
    d.trailer.Stretch = 1;
    d.trailer.ExitMouseMove = false;
    d.trailer.ExitMouseButton = false;
    Start(d, package_switch);

    Tool("gsettings", {"reset", "org.gnome.desktop.background", "picture-options"});
    Tool("xdotool", {"keydown", "F2"});
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          return Tool("gsettings", {"get", "org.gnome.desktop.background", "picture-options"}) ==
                 "'stretched'";
        },
        20000));
    EXPECT_EQ(Tool("gsettings", {"get", "org.gnome.desktop.background", "picture-uri"}), uri);
    // F2 itself does not end the run.
    EXPECT_FALSE(Ended(1500)) << Trace();

    if (QString(ext) == ".BMP") {
      QFile f(wallpaper);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(bmp.data()),
                                        static_cast<qsizetype>(bmp.size())));
    } else {
      const QString jpeg_file = dir_.filePath("slide.jpg");
      QFile f(jpeg_file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
      f.close();
      const auto decoded = slideshow::LoadFullPicture(jpeg_file.toStdString());
      ASSERT_TRUE(decoded.has_value());
      const QImage written(wallpaper, "BMP");
      EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
                decoded->convertToFormat(QImage::Format_RGB32));
    }

    // The release of F2 is a key message like any other: it ends the run.
    Tool("xdotool", {"keyup", "F2"});
    ASSERT_TRUE(Ended(20000));
    EXPECT_EQ(saver_.exitCode(), 0);
  }
}

// On a server that repeats held keys as X11 does (releases and presses in pairs), F2 held
// down sets the wallpaper once and the saver stays until the key really comes up.
class HeldKeyProcessTest : public ExitExtrasProcessTest {
 protected:
  HeldKeyProcessTest() : ExitExtrasProcessTest(QStringList{}) {}
};

TEST_F(HeldKeyProcessTest, HoldingF2KeepsTheSaverUntilTheKeyComesUp) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const QString wallpaper = dir_.filePath("data/slidesaver/Screen Saver Wallpaper.bmp");
  package::PackageDescription d;
  d.strings.Title = "Held Key Saver";
  package::SlideEntry slide;
  slide.record.FileExt = ".BMP";
  slide.media.bytes = testsupport::EncodeBytes(picture, "BMP");
  d.slides.push_back(slide);
  d.trailer.WallpaperKey = true;
  d.trailer.ExitMouseMove = false;
  d.trailer.ExitMouseButton = false;
  Start(d);

  Tool("xdotool", {"keydown", "F2"});
  ASSERT_TRUE(testsupport::WaitUntil([&] { return QFile::exists(wallpaper); }, 20000)) << Trace();
  // Held past the server's repeat delay (660 ms) through dozens of repeats.
  EXPECT_FALSE(Ended(3000)) << Trace();
  Tool("xdotool", {"keyup", "F2"});
  ASSERT_TRUE(Ended(20000));
  EXPECT_EQ(saver_.exitCode(), 0);
}

}  // namespace
}  // namespace app
