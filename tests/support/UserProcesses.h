#pragma once

// Programs run as a user would run them: under root as an unprivileged user of the tests'
// (xscreensaver and sway refuse root), with exactly the environment given, and the
// processes a program left running.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <optional>
#include <string>

namespace testsupport {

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

}  // namespace testsupport
