#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "idle/IdleConfig.h"

// The settings file, read again whenever it changes. `saverpack install-idle` replaces it
// by a rename, so the folder is watched as well as the file.
class SettingsFile : public QObject {
 public:
  using OnChange = std::function<void(const idle::IdleConfig&)>;
  using OnError = std::function<void(const QString&)>;

  SettingsFile(const QString& path, OnChange on_change, OnError on_error);

  // Reads the file now; nullopt (the error reported) when it is missing or bad.
  std::optional<idle::IdleConfig> Read();

 private:
  void Reload();

  QString path_;
  OnChange on_change_;
  OnError on_error_;
  QFileSystemWatcher watcher_;
  QTimer settle_;  // one read for a burst of change notices
  std::optional<idle::IdleConfig> last_;
};
