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

#include "package/format/PackageWriter.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/UserProcesses.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

constexpr const char* kUserName = "slidesaver-xss";
const QString kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";

// A home folder for the hack user with the locker's settings, a saver and the tool, and an
// X server the user may connect to.
class XScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    user_ = testsupport::UnprivilegedUser(kUserName, &why);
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
      testsupport::RunToEnd(*user_, env_, {"xscreensaver-command", "-exit"});
      if (!daemon_.waitForFinished(10000)) {
        daemon_.kill();
        daemon_.waitForFinished();
      }
    }
    for (pid_t pid : testsupport::ProcessesOf(hack_)) ::kill(pid, SIGKILL);
  }

  // For a failure: each remaining hack's state, where it waits, and its signal masks.
  std::string HackStates() const {
    std::string states;
    for (pid_t pid : testsupport::ProcessesOf(hack_)) {
      QFile status(QString("/proc/%1/status").arg(pid));
      QFile wchan(QString("/proc/%1/wchan").arg(pid));
      states += "hack " + std::to_string(pid) + ":\n";
      if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
          if (line.startsWith("State") || line.startsWith("Sig") || line.startsWith("Shd"))
            states += "  " + line.toStdString() + "\n";
        }
      }
      if (wchan.open(QIODevice::ReadOnly))
        states += "  wchan " + wchan.readAll().toStdString() + "\n";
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
    package::PackageDescription d = testsupport::SlidesPackage({testsupport::Plain(colour)});
    d.strings.Title = title;
    const QString saver = home_ + "/Show.scr";
    QFile::remove(saver);
    ASSERT_TRUE(testsupport::WriteSaverFile(saver, d));
    testsupport::Chown(home_, *user_);
    QByteArray output;
    ASSERT_EQ(testsupport::RunToEnd(*user_, env_, {tool_, "install-hack", saver}, &output), 0)
        << output.toStdString();
    ASSERT_TRUE(QFile::exists(hack_));
  }

  // Starts the locker and has it run the selected hack; true once `colour` fills the screen.
  bool ActivationShows(QRgb colour) {
    testsupport::Chown(home_, *user_);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::Start(daemon_, *user_, env_, {"xscreensaver", "--no-splash", "--verbose"});
    EXPECT_TRUE(daemon_.waitForStarted());
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
          return testsupport::RunToEnd(*user_, env_, {"xscreensaver-command", "-version"}) == 0;
        },
        30000))
        << daemon_.readAll().toStdString();
    EXPECT_EQ(testsupport::RunToEnd(*user_, env_, {"xscreensaver-command", "-activate"}), 0);
    const bool shown = testsupport::WaitUntil(
        [&] {
          return testsupport::MostlyColour(x_.Grab(x_.Root()), QRect(120, 90, 400, 300), colour);
        },
        60000);
    if (!shown) ADD_FAILURE() << daemon_.readAll().toStdString();
    return shown;
  }

  std::optional<testsupport::RunAs> user_;
  // -ac: the hack user may connect. Two screens: the locker runs one hack on each.
  testsupport::XServer x_{640, 480, {"-ac", "-screen", "1", "320x240x24"}};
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
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return testsupport::ProcessesOf(hack_).size() == 2; }, 60000));
  // Each saver works in a folder of its own, named by its process.
  const QString temp = QString("%1/tmp/slidesaver-%2").arg(home_).arg(user_->uid);
  QStringList expected_folders;
  for (pid_t pid : testsupport::ProcessesOf(hack_)) expected_folders << QString("run-%1-").arg(pid);
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const QStringList folders = testsupport::FilesIn(temp);
        if (folders.size() != expected_folders.size()) return false;
        for (const QString& prefix : expected_folders) {
          if (folders.filter(QRegularExpression("^" + prefix)).size() != 1) return false;
        }
        return true;
      },
      30000))
      << testsupport::FilesIn(temp).join(' ').toStdString();

  ASSERT_EQ(testsupport::RunToEnd(*user_, env_, {"xscreensaver-command", "-deactivate"}), 0);
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return testsupport::ProcessesOf(hack_).isEmpty(); }, 30000))
      << HackStates() << "trace:\n"
      <<
      [&] {
        QFile f(home_ + "/trace.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
      }()
      << "locker:\n"
      << daemon_.readAll().toStdString();
  EXPECT_EQ(testsupport::FilesIn(temp), QStringList());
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
