#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "package/Settings.h"
#include "package/format/Records.h"
#include "platform/HotKeys.h"

class QTimer;

namespace platform {
class ScreenSaverHost;
class FlashControl;
}  // namespace platform

namespace app {

// The main window: holds the controls of every run mode and wires the subsystems
// together. Creating it runs the start-up (FormCreate); when that start-up asks for the
// program's end, EndRequested() says so and nothing is shown.
class TSSWindow : public QWidget {
  Q_OBJECT

 public:
  struct StartInfo {
    QString executable_path;  // the saver file itself: the package is at its end
    QStringList arguments;    // without the program name
  };

  explicit TSSWindow(StartInfo start, QWidget* parent = nullptr);
  ~TSSWindow() override;

  bool EndRequested() const { return end_requested_; }
  int ExitCode() const { return exit_code_; }

  // Reads the package and the stored settings. On failure the damaged-package message has
  // been shown and the end requested.
  bool ReadData(bool config_only);

  const package::PackageData& Package() const { return package_; }
  const package::SaverSettings& Settings() const { return settings_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FormCreate();
  void ScreenSaverMainSaverActive();
  void ScreenSaverPreviewActive();
  void ScreenSaverConfigBoxActive();
  void StartSlideShowingModes();
  void RequestEnd(int exit_code);
  void ShowDamagedPackageMessage(bool title_known);

  StartInfo start_;
  QWidget* CfgBox = nullptr;
  QWidget* PresPanel = nullptr;
  QTimer* Timer = nullptr;
  std::unique_ptr<platform::ScreenSaverHost> host_;
  std::unique_ptr<platform::FlashControl> FlashControl;
  platform::HotKeys hot_keys_;
  package::PackageData package_;
  package::SaverSettings settings_;  // effective: package defaults with the user's values
  bool end_requested_ = false;
  int exit_code_ = 0;
  bool SkipNextTransition = false;
};

}  // namespace app
