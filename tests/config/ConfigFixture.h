#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "config/CfgBox.h"
#include "package/Translation.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/UserDirsTest.h"

namespace config::testing {

// A w x h picture of one colour as a package item's bytes in `format`.
inline std::vector<uint8_t> PictureBytes(int w, int h, QColor color, const char* format) {
  return testsupport::EncodeBytes(testsupport::Plain(color, w, h), format);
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
class ConfigBoxTest : public testsupport::UserDirsTest {
 protected:
  void SetUp() override {
    UserDirsTest::SetUp();
    if (HasFatalFailure()) return;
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
    std::optional<package::PackageFile> read =
        testsupport::WriteAndReadSaver(dir_.path(), d, package::ReadForm::ConfigOnly, &exe_path_);
    ASSERT_TRUE(read.has_value());
    package_ = std::move(*read);
  }

  static void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
  }

  package::PackageFile package_;
  package::SaverSettings settings_;
  std::string exe_path_;
  std::unique_ptr<QWidget> window_;
  CfgBox* box_ = nullptr;
  std::vector<std::string> opened_;
};

}  // namespace config::testing
