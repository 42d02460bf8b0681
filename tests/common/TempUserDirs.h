#pragma once

#include <QTemporaryDir>

namespace testsupport {

// Points the settings store (XDG_CONFIG_HOME) and the private temporary folder
// (XDG_RUNTIME_DIR) into `dir`, so a test neither reads nor leaves anything of the user's.
inline void UseTemporaryUserDirs(const QTemporaryDir& dir) {
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
}

}  // namespace testsupport
