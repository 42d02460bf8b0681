// The real screen locker runs the saver as its hack: `saverpack install-hack` puts it into the
// locker's list, activation brings the slides on screen, deactivation ends the saver
// with nothing left behind. The locker refuses to start hacks as root, so under root the
// daemon runs as an unprivileged user of its own.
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
#include "package/format/PackageWriter.h"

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

// A home folder for the hack user with the locker's settings, a saver and the tool, and an
// X server the user may connect to.
class XScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    user_ = FindOrMakeUser(&why);
    if (!user_) GTEST_SKIP() << why;
    ASSERT_TRUE(x_.Running()) << x_.Error().toStdString();
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) |
                                                       QFileDevice::ExeOther |
                                                       QFileDevice::ReadOther));
    home_ = dir_.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home_ + "/tmp"));
    // The tool as the user would run it, from a place the user may read.
    tool_ = home_ + "/saverpack";
    ASSERT_TRUE(QFile::copy(kSaverpack, tool_));
    hack_ = home_ + "/.local/share/slidesaver/hacks/Show.scr";
    env_ = QStringList{"HOME=" + home_,       "DISPLAY=" + x_.Display(),
                       "PATH=/usr/bin:/bin",  "TMPDIR=" + home_ + "/tmp",
                       "QT_QPA_PLATFORM=xcb", "SLIDESAVER_TRACE=" + home_ + "/trace.txt"};
  }

  void TearDown() override {
    if (daemon_.state() != QProcess::NotRunning) {
      RunAs(*user_, env_, {"xscreensaver-command", "-exit"});
      if (!daemon_.waitForFinished(10000)) {
        daemon_.kill();
        daemon_.waitForFinished();
      }
    }
    for (pid_t pid : ProcessesOf(hack_)) ::kill(pid, SIGKILL);
  }

  // For a failure: each remaining hack's state, where it waits, and its signal masks.
  std::string HackStates() const {
    std::string states;
    for (pid_t pid : ProcessesOf(hack_)) {
      QFile status(QString("/proc/%1/status").arg(pid));
      QFile wchan(QString("/proc/%1/wchan").arg(pid));
      states += "hack " + std::to_string(pid) + ":\n";
      if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
          if (line.startsWith("State") || line.startsWith("Sig") || line.startsWith("Shd"))
            states += "  " + line.toStdString() + "\n";
        }
      }
      if (wchan.open(QIODevice::ReadOnly)) states += "  wchan " + wchan.readAll().toStdString() + "\n";
    }
    return states;
  }

  void WriteSettings(const QByteArray& text) {
    QFile settings(home_ + "/.xscreensaver");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(text);
  }

  // Writes Show.scr with one slide of `colour` and installs it as the user.
  void Install(QColor colour, const std::string& title) {
    package::PackageDescription d = SlidesPackage({Plain(colour)});
    d.strings.Title = title;
    const QString saver = home_ + "/Show.scr";
    QFile::remove(saver);
    ASSERT_TRUE(WriteSaverFile(saver, d));
    ChownTree(home_, *user_);
    QByteArray output;
    ASSERT_EQ(RunAs(*user_, env_, {tool_, "install-hack", saver}, &output), 0)
        << output.toStdString();
    ASSERT_TRUE(QFile::exists(hack_));
  }

  // Starts the locker and has it run the selected hack; true once `colour` fills the screen.
  bool ActivationShows(QRgb colour) {
    ChownTree(home_, *user_);
    StartAs(daemon_, *user_, env_, {"xscreensaver", "--no-splash", "--verbose"});
    EXPECT_TRUE(daemon_.waitForStarted());
    EXPECT_TRUE(WaitFor(
        [&] {
          return RunAs(*user_, env_, {"xscreensaver-command", "-version"}) == 0;
        },
        30000))
        << daemon_.readAll().toStdString();
    EXPECT_EQ(RunAs(*user_, env_, {"xscreensaver-command", "-activate"}), 0);
    const bool shown = WaitFor(
        [&] { return MostlyColour(x_.Grab(x_.Root()), QRect(120, 90, 400, 300), colour); }, 60000);
    if (!shown) ADD_FAILURE() << daemon_.readAll().toStdString();
    return shown;
  }

  std::optional<HackUser> user_;
  // -ac: the hack user may connect. Two screens: the locker runs one hack on each.
  XvfbServer x_{640, 480, {"-ac", "-screen", "1", "320x240x24"}};
  QTemporaryDir dir_;
  QString home_, tool_, hack_;
  QStringList env_;
  QProcess daemon_;
};

// The locker's own settings: one hack, no lock, no fades to wait for.
constexpr const char* kLockerSettings =
    "mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nsplash:\t\tFalse\n"
    "fade:\t\tFalse\nunfade:\t\tFalse\nprograms:\n";

TEST_F(XScreenSaverTest, ActivationShowsTheSlidesAndDeactivationEndsTheSaverCleanly) {
  WriteSettings(kLockerSettings);
  Install(Qt::red, "Desktop Test");
  ASSERT_TRUE(ActivationShows(qRgb(255, 0, 0)));
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(hack_).size() == 2; }, 60000));
  // Each saver works in a folder of its own, named by its process.
  const QString temp = QString("%1/tmp/slidesaver-%2").arg(home_).arg(user_->uid);
  QStringList expected_folders;
  for (pid_t pid : ProcessesOf(hack_)) expected_folders << QString("run-%1-").arg(pid);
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

  ASSERT_EQ(RunAs(*user_, env_, {"xscreensaver-command", "-deactivate"}), 0);
  EXPECT_TRUE(WaitFor([&] { return ProcessesOf(hack_).isEmpty(); }, 30000))
      << HackStates() << "trace:\n"
      << [&] {
           QFile f(home_ + "/trace.txt");
           return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
         }()
      << "locker:\n"
      << daemon_.readAll().toStdString();
  EXPECT_EQ(FilesIn(temp), QStringList());
  QFile trace(home_ + "/trace.txt");
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  const QByteArray steps = trace.readAll();
  EXPECT_TRUE(steps.contains("signal 15")) << steps.toStdString();
  EXPECT_TRUE(steps.contains("Form Destroy")) << steps.toStdString();
}

// Once the locker's settings tool has saved the file, a long entry spans three lines; a
// second install must leave an entry the locker can still run.
TEST_F(XScreenSaverTest, InstallingAgainOverTheSettingsToolsLayoutStillRuns) {
  WriteSettings(kLockerSettings);
  Install(Qt::red, "Holiday at the sea");
  WriteSettings(
      "# XScreenSaver Preferences File\n"
      "# Written by xscreensaver-settings 6.06 for u on Tue Dec 15 21:54:01 2026.\n"
      "\n"
      "lock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
      "mode:\t\tone\n"
      "selected:\t1\n"
      "\n"
      "programs:\t\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
      " \"Holiday at the sea, the long version\"\t\t\t\t      \\\n"
      "\t\t\t\t  " +
      hack_.toUtf8() +
      "   \\\n"
      "\t\t\t\t  --root\t\t\t\t    \\n\\\n"
      "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
      "\n"
      "\n"
      "pointerHysteresis:  10\n");
  Install(Qt::blue, "Caf\xe9 Cr\xe8me");
  EXPECT_TRUE(ActivationShows(qRgb(0, 0, 255)));
}

}  // namespace
}  // namespace desktop
