#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/QtTestApp.h"
#include "common/TempUserDirs.h"
#include "config/CfgBox.h"
#include "package/Translation.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"

namespace config::testing {

inline std::vector<uint8_t> PictureBytes(int w, int h, QColor color, const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return {bytes.begin(), bytes.end()};
}

// Runs the event loop until done() holds or timeout_ms passed; returns done(). Unlike
// QTest::qWaitFor it does not sleep between rounds, so the preview worker's blocking copies
// onto the display are served as promptly as in the program.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeout_ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  poll.start();
  loop.exec();
  return done();
}

// Settings that differ from every default and stay inside the controls' ranges.
inline package::SaverSettings SampleSettings() {
  package::SaverSettings s;
  s.Seconds = 23;
  s.Stretch = 5;
  s.DisplayOrder = 2;
  s.DesktopStart = true;
  s.Loop = true;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.EffectList = std::string{char(3), char(1), char(120)};  // the box writes them in list order
  s.EffectSpeed = 7;
  s.PlayOneRandom = true;
  s.ExitMouseMove = false;
  s.ExitMouseButton = true;
  s.ExitKeyboard = false;
  s.ExitESC = true;
  s.UseCustomPlaylist = true;
  s.DisableTwoMonitors = true;
  return s;
}

// A configuration box on a top-level window of its own, shown offscreen, with settings
// pointed at a temporary directory and every opened address recorded.
class ConfigBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    testsupport::UseTemporaryUserDirs(dir_);
    package::FreeTranslation();
    package_.trailer.MelodyCount = 2;
    package_.trailer.AllowCustomPlaylist = true;
    package_.strings.Title = "Test Saver";
    settings_.Seconds = 10;
    settings_.EffectSpeed = 5;
    settings_.ExitMouseMove = settings_.ExitMouseButton = settings_.ExitKeyboard =
        settings_.ExitESC = true;
  }
  void TearDown() override { package::FreeTranslation(); }

  // Builds the box for package_ and settings_ and shows it.
  CfgBox& Open(int monitors = 1, std::function<void(QWidget*)> playlist_editor = nullptr) {
    window_ = std::make_unique<QWidget>();
    box_ = new CfgBox(window_.get());
    CfgBoxSetup setup;
    setup.package = package_;
    setup.settings = settings_;
    setup.monitor_count = monitors;
    setup.open_playlist_editor = std::move(playlist_editor);
    setup.open_address = [this](const QString& a) {
      opened_.push_back(a.toStdString());
      return true;
    };
    box_->Activate(std::move(setup));
    window_->resize(box_->size());
    window_->show();
    // Shortcuts and access keys work in the active window only.
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *box_;
  }

  // Writes a saver file (a stand-in run-time plus the package) and reads it back in the
  // configuration form, as the box gets it.
  void UseSaverFile(package::PackageDescription d) {
    const QString runtime = dir_.filePath("runtime");
    QFile f(runtime);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    exe_path_ = dir_.filePath("saver.scr").toStdString();
    const base::Status written = package::WriteSaver(runtime.toStdString(), exe_path_, d);
    ASSERT_TRUE(written.ok()) << written.error();
    auto read = package::PackageFile::Open(exe_path_, package::ReadForm::ConfigOnly);
    ASSERT_TRUE(read.ok()) << read.error();
    package_ = std::move(read.value());
  }

  static void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
  }

  QTemporaryDir dir_;
  package::PackageFile package_;
  package::SaverSettings settings_;
  std::string exe_path_;
  std::unique_ptr<QWidget> window_;
  CfgBox* box_ = nullptr;
  std::vector<std::string> opened_;
};

}  // namespace config::testing
