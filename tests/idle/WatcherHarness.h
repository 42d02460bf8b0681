#pragma once

// Runs programs for the idle watcher's desktop tests: the watcher itself (its standard
// error read line by line), optionally as an unprivileged user (sway refuses root), and
// checks for what a saver may leave behind.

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

namespace idletest {

inline const QString kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";
inline const QString kWatcher = SLIDESAVER_BINARY_DIR "/tools/idle/slidesaver-idle";

// Whom the programs run as: ourselves, or under root an unprivileged user of the tests'.
struct RunAs {
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  bool switch_to = false;
};

inline std::optional<RunAs> UnprivilegedUser(const char* name, std::string* why) {
  if (::geteuid() != 0) return RunAs{};
  if (!::getpwnam(name)) {
    const QString useradd =
        QFile::exists("/usr/sbin/useradd") ? QString("/usr/sbin/useradd") : QString("useradd");
    QProcess::execute(useradd, {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                QString::fromLatin1(name)});
  }
  const passwd* pw = ::getpwnam(name);
  if (!pw) {
    *why = std::string("running as root and the user ") + name + " cannot be created";
    return std::nullopt;
  }
  return RunAs{pw->pw_uid, pw->pw_gid, true};
}

// Starts `command` with exactly `env` (KEY=VALUE) as its environment.
inline void Start(QProcess& process, const RunAs& user, const QStringList& env,
                  const QStringList& command) {
  QStringList args;
  QString program = "env";
  if (user.switch_to) {
    program = "setpriv";
    args << QString("--reuid=%1").arg(user.uid) << QString("--regid=%1").arg(user.gid)
         << "--clear-groups"
         << "env";
  }
  // A sanitizer build's settings (its suppressions of what libraries keep) reach the child.
  QStringList full_env = env;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty()) full_env << QString("%1=%2").arg(name, QString::fromLocal8Bit(value));
  }
  args << "-i" << full_env << command;
  process.start(program, args);
}

// Runs to the end (bounded); the exit code, or -1. Both output channels into `output`.
inline int RunToEnd(const RunAs& user, const QStringList& env, const QStringList& command,
                    QByteArray* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  Start(process, user, env, command);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(2000);
    return -1;
  }
  if (output) *output = process.readAll();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline void Chown(const QString& path, const RunAs& user) {
  if (!user.switch_to) return;
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user.uid, user.gid), 0)
      << path.toStdString();
  if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return;
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    Chown(path + "/" + name, user);
  }
}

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

// Live processes whose executable is `path` (zombies have ended).
inline QList<pid_t> ProcessesOf(const QString& path) {
  QList<pid_t> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool ok = false;
    const pid_t pid = entry.toInt(&ok);
    if (!ok) continue;
    if (QFile::symLinkTarget("/proc/" + entry + "/exe") != path) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray text = stat.readAll();
      const qsizetype close = text.lastIndexOf(')');
      if (close > 0 && text.mid(close + 2, 1) == "Z") continue;
    }
    found << pid;
  }
  return found;
}

// Waits (bounded) until `grab` gives a picture whose centre is `colour`.
template <typename Grab>
bool WaitForCentre(QColor colour, Grab grab, int timeout_ms = 30000, QImage* last = nullptr) {
  QDeadlineTimer deadline(timeout_ms);
  do {
    const QImage picture = grab();
    if (last) *last = picture;
    if (!picture.isNull() &&
        picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb() == colour.rgb()) {
      return true;
    }
    QThread::msleep(200);  // between screenshots: let the screen change
  } while (!deadline.hasExpired());
  return false;
}

}  // namespace idletest
