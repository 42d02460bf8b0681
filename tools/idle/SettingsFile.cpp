/*
 * Loads the idle settings through idle::LoadIdleConfig and keeps the last good result in last_.
 * Notices about the file or its folder restart a 100 ms single-shot timer, so a burst of notices
 * leads to a single Reload. Reload passes a new config to on_change_ only when it differs from the
 * one kept.
 */
#include "SettingsFile.h"

#include <QFileInfo>

SettingsFile::SettingsFile(const QString& path, OnChange on_change, OnError on_error)
    : path_(path), on_change_(std::move(on_change)), on_error_(std::move(on_error)) {
  settle_.setSingleShot(true);
  settle_.setInterval(100);
  connect(&settle_, &QTimer::timeout, this, &SettingsFile::Reload);
  watcher_.addPath(QFileInfo(path).absolutePath());
  watcher_.addPath(path);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
}

std::optional<idle::IdleConfig> SettingsFile::Read() {
  base::Result<idle::IdleConfig> config = idle::LoadIdleConfig(path_.toStdString());
  if (config.ok()) {
    last_ = config.value();
  } else {
    last_.reset();
    on_error_(QString::fromStdString(config.error()));
  }
  return last_;
}

void SettingsFile::Reload() {
  // A renamed-over file is a new file: watch it again.
  if (!watcher_.files().contains(path_)) watcher_.addPath(path_);
  base::Result<idle::IdleConfig> config = idle::LoadIdleConfig(path_.toStdString());
  if (!config.ok()) {
    // A file that is missing, as it can be for a moment during a rename, is not reported; a file
    // that exists but is bad is reported, and last_ stays as it was.
    if (QFileInfo::exists(path_))
      on_error_(QString::fromStdString(config.error()) + "; settings kept");
    return;
  }
  // Only the saver, after_seconds and enabled are compared, so a change to any other field leaves
  // last_ unchanged and calls nothing.
  if (last_ && last_->saver == config->saver && last_->after_seconds == config->after_seconds &&
      last_->enabled == config->enabled) {
    return;
  }
  last_ = config.value();
  on_change_(config.value());
}
