#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "support/EnvGuard.h"
#include "support/Wait.h"

namespace extras::testing {

// An "xdg-open" first on PATH that appends its argument count and arguments, one line per
// start ("1|http://example.com/"), to a file, so tests see what the desktop opener got.
class StandInOpener {
 public:
  StandInOpener() {
    const QString script = dir_.filePath("xdg-open");
    QFile f(script);
    if (f.open(QIODevice::WriteOnly)) {
      f.write("#!/bin/sh\nIFS='|'\nprintf '%s|%s\\n' \"$#\" \"$*\" >> '" + Log().toLocal8Bit() +
              "'\n");
      f.close();
      f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const char* path = std::getenv("PATH");
    env_.Set("PATH", dir_.path().toStdString() + ":" + (path ? path : "/usr/bin:/bin"));
  }

  QString Log() const { return dir_.filePath("opened.log"); }
  QString Folder() const { return dir_.path(); }

  // The lines written so far.
  QStringList Calls() const {
    QFile f(Log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  // Waits (bounded) until at least `n` starts are recorded; the opener runs on its own.
  QStringList WaitForCalls(int n, int timeout_ms = 10000) const {
    QStringList calls;
    testsupport::WaitUntil(
        [&] {
          calls = Calls();
          return calls.size() >= n;
        },
        timeout_ms);
    return calls;
  }

 private:
  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
};

}  // namespace extras::testing
