#pragma once

// Runs the watcher for the idle watcher's desktop tests, its standard error read line by
// line, and looks at the screen.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <optional>

#include "support/Files.h"
#include "support/UserProcesses.h"
#include "support/Wait.h"

namespace idletest {

inline const QString kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";
inline const QString kWatcher = SLIDESAVER_BINARY_DIR "/tools/idle/slidesaver-idle";

using testsupport::Chown;
using testsupport::ProcessesOf;
using testsupport::RunAs;
using testsupport::RunToEnd;
using testsupport::Start;
using testsupport::UnprivilegedUser;

// The watcher (or any program) whose standard error is read line by line.
class LineReader {
 public:
  explicit LineReader(QProcess::ProcessChannel channel = QProcess::StandardError) {
    process_.setReadChannel(channel);
  }
  ~LineReader() { Stop(); }

  QProcess& Process() { return process_; }

  // Waits (bounded) for a line containing `text`, from where the last wait ended.
  bool WaitForLine(const QString& text, int timeout_ms = 30000) {
    QDeadlineTimer deadline(timeout_ms);
    for (;;) {
      while (process_.canReadLine()) {
        const QString line = QString::fromLocal8Bit(process_.readLine());
        all_ += line;
        if (line.contains(text)) return true;
      }
      if (deadline.hasExpired()) return false;
      if (process_.state() == QProcess::NotRunning) {
        if (process_.bytesAvailable() > 0) continue;
        all_ += QString::fromLocal8Bit(process_.readAll());
        return false;
      }
      process_.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 500)));
    }
  }

  // Everything read so far, and what is waiting.
  QString All() {
    all_ += QString::fromLocal8Bit(process_.readAll());
    return all_;
  }

  // Ends it in order (SIGTERM) and returns its exit code, -1 when it had to be killed.
  int Stop() {
    if (process_.state() == QProcess::NotRunning) return process_.exitCode();
    // Through setpriv the process is the user's: signal the real program, its child.
    process_.terminate();
    if (process_.waitForFinished(10000)) {
      return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    process_.kill();
    process_.waitForFinished(2000);
    return -1;
  }

 private:
  QProcess process_;
  QString all_;
};

// Waits (bounded) until `grab` gives a picture whose centre is `colour`.
template <typename Grab>
bool WaitForCentre(QColor colour, Grab grab, int timeout_ms = 30000, QImage* last = nullptr) {
  return testsupport::WaitUntil(
      [&] {
        const QImage picture = grab();
        if (last) *last = picture;
        return !picture.isNull() &&
               picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb() == colour.rgb();
      },
      timeout_ms);
}

// Nothing is left in the run-time's temporary folders below `run` ($XDG_RUNTIME_DIR).
inline void ExpectNoFilesLeft(const QString& run) {
  const QStringList left = testsupport::FilesIn(run + "/slidesaver");
  EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
}

// The watcher's round after the idle time: it says it starts `installed`, and the saver then
// runs. False, with the watcher's output reported, when either line does not come.
inline bool SaverStarted(LineReader& watcher, const QString& installed) {
  if (!watcher.WaitForLine("idle: starting " + installed) ||
      !watcher.WaitForLine("saver started")) {
    ADD_FAILURE() << watcher.All().toStdString();
    return false;
  }
  EXPECT_FALSE(ProcessesOf(installed).isEmpty()) << watcher.All().toStdString();
  return true;
}

// The end of that round after the input: the watcher says the saver ended, and nothing of
// it is left, neither its process nor a file in the run's temporary folder below `run`.
inline void ExpectSaverEndedCleanly(LineReader& watcher, const QString& installed,
                                    const QString& run) {
  ASSERT_TRUE(watcher.WaitForLine("saver ended")) << watcher.All().toStdString();
  EXPECT_TRUE(ProcessesOf(installed).isEmpty());
  ExpectNoFilesLeft(run);
}

// The test show (one red slide) fills the screen `grab` takes, of `size`.
template <typename Grab>
void ExpectRedFullScreen(Grab grab, QSize size, LineReader& watcher) {
  QImage screen;
  EXPECT_TRUE(WaitForCentre(Qt::red, grab, 30000, &screen)) << watcher.All().toStdString();
  EXPECT_EQ(screen.size(), size);
  EXPECT_EQ(screen.pixelColor(2, 2), QColor(Qt::red)) << "not full screen";
}

}  // namespace idletest
