// The watcher on an X server without a screen locker: MIT-SCREEN-SAVER's idle time starts
// a real saver full screen, and input (XTEST, as xdotool makes it) ends it with nothing
// left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>

#include "WatcherHarness.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace idletest {
namespace {

// Every step runs real processes: the X server, the installer, the watcher and xdotool, each given
// its own display and environment.
TEST(X11Idle, IdleStartsTheSaverFullScreenAndInputEndsItCleanly) {
  // The 640x480 size must match the QSize handed to ExpectRedFullScreen, which compares the grab
  // against it.
  testsupport::XServer x(640, 480);
  ASSERT_FALSE(x.Display().isEmpty());
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  const QString run = dir.filePath("run");
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(run));
  ::chmod(QFile::encodeName(run).constData(), 0700);
  const QString show = dir.filePath("Show.scr");
  ASSERT_TRUE(
      testsupport::WriteSaverFile(show, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));

  // HOME and XDG_RUNTIME_DIR in the temporary folder keep the installer and the watcher off the
  // real user's files; QT_QPA_PLATFORM=xcb makes Qt use the server started above.
  const QStringList env = {"HOME=" + home, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run,
                           "DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
                           // No session bus: nothing may start one for us.
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.filePath("no-bus")};
  QByteArray output;
  // Two seconds is the idle threshold the watcher gets, so the saver comes up soon after the
  // watcher starts, with no input sent.
  ASSERT_EQ(
      RunToEnd(RunAs{}, env, {kSaverpack, "install-idle", show, "--after-seconds", "2"}, &output),
      0)
      << output.toStdString();
  const QString installed = home + "/.local/share/slidesaver/hacks/Show.scr";
  ASSERT_TRUE(QFile::exists(installed));
  QFile entry(home + "/.config/autostart/slidesaver-idle.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  // The autostart line must name the watcher by its canonical path in double quotes, so a symbolic
  // link or a relative path fails the check.
  EXPECT_TRUE(entry.readAll().contains("Exec=\"" +
                                       QFileInfo(kWatcher).canonicalFilePath().toUtf8() + "\"\n"));

  LineReader watcher;
  Start(watcher.Process(), RunAs{}, env, {kWatcher});
  // This line shows the watcher took the X server's idle time as its source.
  ASSERT_TRUE(watcher.WaitForLine("idle times from the X11 idle time"))
      << watcher.All().toStdString();
  ASSERT_TRUE(SaverStarted(watcher, installed));
  // The grab is passed as a callable so the check can take fresh screenshots until the saver has
  // painted.
  ExpectRedFullScreen([&] { return x.Grab(); }, QSize(640, 480), watcher);

  QProcess xdotool;
  QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
  xenv.insert("DISPLAY", x.Display());
  xdotool.setProcessEnvironment(xenv);
  // Two moves to different points make the pointer really move, wherever it was; XTEST input
  // resets the server's idle time.
  xdotool.start("xdotool", {"mousemove", "100", "100", "mousemove", "200", "150"});
  ASSERT_TRUE(xdotool.waitForFinished(10000));
  ExpectSaverEndedCleanly(watcher, installed, run);
  EXPECT_EQ(watcher.Stop(), 0) << watcher.All().toStdString();
}

// Where xscreensaver runs (the real daemon, as an ordinary user: it refuses root), it starts
// the savers itself; a watcher beside it would put a second saver over the first.
TEST(X11Idle, TheWatcherStepsAsideForARunningXScreenSaver) {
  std::string why;
  const std::optional<RunAs> user = UnprivilegedUser("slidesaver-xs", &why);
  if (!user) GTEST_SKIP() << why;
  // -ac turns off the server's access control, so the other user's clients may connect.
  testsupport::XServer x(640, 480, {"-ac"});
  ASSERT_FALSE(x.Display().isEmpty());
  QTemporaryDir dir;
  // QTemporaryDir makes its folder owner-only; read and execute for others let the unprivileged
  // user reach home inside it.
  ASSERT_TRUE(QFile::setPermissions(
      dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
  const QString home = dir.filePath("home");
  ASSERT_TRUE(QDir().mkpath(home));
  const QString show = home + "/Show.scr";
  ASSERT_TRUE(
      testsupport::WriteSaverFile(show, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
  ASSERT_TRUE(QFile::copy(kSaverpack, home + "/saverpack"));
  ASSERT_TRUE(QFile::copy(kWatcher, home + "/slidesaver-idle"));
  ASSERT_TRUE(testsupport::WriteFile(home + "/.xscreensaver",
                                     "mode:\t\tblank\nlock:\t\tFalse\nsplash:\t\tFalse\n"));
  Chown(home, *user);
  const QStringList env = {"HOME=" + home, "PATH=/usr/bin:/bin", "DISPLAY=" + x.Display(),
                           "QT_QPA_PLATFORM=xcb",
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.filePath("no-bus")};
  QByteArray output;
  ASSERT_EQ(RunToEnd(*user, env, {home + "/saverpack", "install-idle", show}, &output), 0)
      << output.toStdString();

  LineReader daemon;
  Start(daemon.Process(), *user, env, {"xscreensaver", "--no-splash", "--verbose"});
  // xscreensaver-command -version succeeds only once the daemon answers on the display; before
  // that the watcher could miss it.
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        return RunToEnd(*user, env, {"xscreensaver-command", "-version"}) == 0;
      },
      30000))
      << daemon.All().toStdString();

  output.clear();
  // Exit code 1 and a message naming xscreensaver and install-hack show the watcher refused to run
  // beside the daemon.
  EXPECT_EQ(RunToEnd(*user, env, {home + "/slidesaver-idle"}, &output), 1);
  EXPECT_TRUE(output.contains("xscreensaver") && output.contains("install-hack"))
      << output.toStdString();
  EXPECT_FALSE(output.contains("idle times from")) << output.toStdString();

  RunToEnd(*user, env, {"xscreensaver-command", "-exit"});
  daemon.Process().waitForFinished(10000);
}

}  // namespace
}  // namespace idletest
