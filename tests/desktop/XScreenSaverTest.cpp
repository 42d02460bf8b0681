// The real screen locker runs the saver as its hack: `saverpack install-hack` puts it into the
// locker's list, activation brings the slides on screen (one saver per screen, each in a
// temporary folder of its own), deactivation ends the savers with nothing left behind. The
// locker refuses to start hacks as root, so under root the daemon runs as an unprivileged
// user of its own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "SaverFiles.h"
#include "XvfbServer.h"

namespace desktop {
namespace {

constexpr const char* kUserName = "slidesaver-xss";
const QString kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";

struct HackUser {
  uid_t uid;
  gid_t gid;
  bool switch_to;  // we are root and must become the user
};

std::optional<HackUser> FindOrMakeUser(std::string* why) {
  if (::geteuid() != 0) return HackUser{::getuid(), ::getgid(), false};
  if (!::getpwnam(kUserName)) {
    // Not every root shell has the system folders on its PATH.
    const QString useradd =
        QFile::exists("/usr/sbin/useradd") ? QString("/usr/sbin/useradd") : QString("useradd");
    QProcess::execute(useradd,
                      {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUserName});
  }
  const passwd* pw = ::getpwnam(kUserName);
  if (!pw) {
    *why = std::string("running as root and the user ") + kUserName + " cannot be created";
    return std::nullopt;
  }
  return HackUser{pw->pw_uid, pw->pw_gid, true};
}

// Runs a command as the hack user with exactly `env` (KEY=VALUE) as its environment.
void StartAs(QProcess& process, const HackUser& user, const QStringList& env,
             const QStringList& command) {
  QStringList args;
  QString program = "env";
  if (user.switch_to) {
    program = "setpriv";
    args << QString("--reuid=%1").arg(user.uid) << QString("--regid=%1").arg(user.gid)
         << "--clear-groups"
         << "env";
  }
  args << "-i" << env << command;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
}

int RunAs(const HackUser& user, const QStringList& env, const QStringList& command,
          QByteArray* output = nullptr) {
  QProcess process;
  StartAs(process, user, env, command);
  if (!process.waitForFinished(60000)) return -1;
  if (output) *output = process.readAll();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Live processes running `path` (zombies do not count: they have ended).
QList<pid_t> ProcessesOf(const QString& path) {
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

void ChownTree(const QString& path, const HackUser& user) {
  if (!user.switch_to) return;
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user.uid, user.gid), 0)
      << path.toStdString();
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QString child = path + "/" + name;
    if (QFileInfo(child).isDir()) {
      ChownTree(child, user);
    } else {
      ASSERT_EQ(::chown(QFile::encodeName(child).constData(), user.uid, user.gid), 0);
    }
  }
}

TEST(XScreenSaver, ActivationShowsTheSlidesAndDeactivationEndsTheSaverCleanly) {
  std::string why;
  const std::optional<HackUser> user = FindOrMakeUser(&why);
  if (!user) GTEST_SKIP() << why;

  // -ac: the hack user may connect. Two screens: the locker runs one hack on each.
  XvfbServer x(640, 480, {"-ac", "-screen", "1", "320x240x24"});
  ASSERT_TRUE(x.Running()) << x.Error().toStdString();
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::setPermissions(
      dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
  const QString home = dir.filePath("home");
  ASSERT_TRUE(QDir().mkpath(home + "/tmp"));
  const QString saver = home + "/Show.scr";
  ASSERT_TRUE(WriteSaverFile(saver, SlidesPackage({Plain(Qt::red)})));
  // The locker's own settings: this saver only, no lock, no fades to wait for.
  QFile settings(home + "/.xscreensaver");
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(
      "mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nsplash:\t\tFalse\n"
      "fade:\t\tFalse\nunfade:\t\tFalse\nprograms:\n");
  settings.close();
  // The tool as the user would run it, from a place the user may read.
  const QString tool = home + "/saverpack";
  ASSERT_TRUE(QFile::copy(kSaverpack, tool));
  ChownTree(home, *user);

  const QStringList env = {"HOME=" + home,        "DISPLAY=" + x.Display(),
                           "PATH=/usr/bin:/bin",  "TMPDIR=" + home + "/tmp",
                           "QT_QPA_PLATFORM=xcb", "SLIDESAVER_TRACE=" + home + "/trace.txt"};
  QByteArray output;
  ASSERT_EQ(RunAs(*user, env, {tool, "install-hack", saver}, &output), 0) << output.toStdString();
  const QString hack = home + "/.local/share/slidesaver/hacks/Show.scr";
  ASSERT_TRUE(QFile::exists(hack));

  QProcess daemon;
  StartAs(daemon, *user, env, {"xscreensaver", "--no-splash", "--verbose"});
  ASSERT_TRUE(daemon.waitForStarted());
  ASSERT_TRUE(WaitFor(
      [&] {
        return RunAs(*user, env, {"xscreensaver-command", "-version"}) == 0;
      },
      30000))
      << daemon.readAll().toStdString();

  ASSERT_EQ(RunAs(*user, env, {"xscreensaver-command", "-activate"}), 0);
  EXPECT_TRUE(WaitFor(
      [&] { return MostlyColour(x.Grab(x.Root()), QRect(120, 90, 400, 300), qRgb(255, 0, 0)); },
      60000))
      << daemon.readAll().toStdString();
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(hack).size() == 2; }, 60000));
  // Each saver works in a folder of its own, named by its process.
  const QString temp = QString("%1/tmp/slidesaver-%2").arg(home).arg(user->uid);
  QStringList expected_folders;
  for (pid_t pid : ProcessesOf(hack)) expected_folders << QString("run-%1-").arg(pid);
  EXPECT_TRUE(WaitFor(
      [&] {
        const QStringList folders = FilesIn(temp);
        if (folders.size() != expected_folders.size()) return false;
        for (const QString& prefix : expected_folders) {
          if (folders.filter(QRegularExpression("^" + prefix)).size() != 1) return false;
        }
        return true;
      },
      30000))
      << FilesIn(temp).join(' ').toStdString();

  ASSERT_EQ(RunAs(*user, env, {"xscreensaver-command", "-deactivate"}), 0);
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(hack).isEmpty(); }, 30000));
  EXPECT_EQ(FilesIn(temp), QStringList());
  QFile trace(home + "/trace.txt");
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  const QByteArray steps = trace.readAll();
  EXPECT_TRUE(steps.contains("signal 15")) << steps.toStdString();
  EXPECT_TRUE(steps.contains("Form Destroy")) << steps.toStdString();

  RunAs(*user, env, {"xscreensaver-command", "-exit"});
  if (!daemon.waitForFinished(10000)) {
    daemon.kill();
    daemon.waitForFinished();
  }
  for (pid_t pid : ProcessesOf(hack)) ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace desktop
