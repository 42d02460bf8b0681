// The watcher under a real wlroots compositor (sway, headless): its idle protocol starts a
// real saver, drawn full screen on the output through Qt's Wayland platform, and a key
// (a virtual keyboard, as wtype makes it) ends it with nothing left behind. sway refuses
// to run as root, so under root everything runs as an unprivileged user of the tests'.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "WatcherHarness.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"

namespace idletest {
namespace {

constexpr const char* kUserName = "slidesaver-wl";

// A headless sway session of the test user's, with the saver written into its home.
class SwaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("sway").isEmpty()) GTEST_SKIP() << "sway is not installed";
    std::string why;
    std::optional<RunAs> found = UnprivilegedUser(kUserName, &why);
    if (!found) GTEST_SKIP() << why;
    user = *found;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) |
                                                      QFileDevice::ExeOther |
                                                      QFileDevice::ReadOther));
    ASSERT_TRUE(QDir().mkpath(run));
    ::chmod(QFile::encodeName(run).constData(), 0700);
    ASSERT_TRUE(testsupport::WriteSaverFile(
        show, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
    // The programs as the user would run them, from a place the user may read.
    ASSERT_TRUE(QFile::copy(kSaverpack, home + "/saverpack"));
    ASSERT_TRUE(QFile::copy(kWatcher, home + "/slidesaver-idle"));
    ASSERT_TRUE(
        testsupport::WriteFile(home + "/sway.conf", "output HEADLESS-1 resolution 1024x768\n"));
    Chown(home, user);

    const QStringList session = {"HOME=" + home, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run};
    Start(sway.Process(), user,
          session + QStringList{"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                "WLR_RENDERER=pixman"},
          {"sway", "-c", home + "/sway.conf"});
    // The compositor is ready when its socket is there.
    QString socket;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          for (const QString& name : QDir(run).entryList({"wayland-*"}, QDir::System)) {
            if (!name.endsWith(".lock")) socket = name;
          }
          return !socket.isEmpty();
        },
        30000))
        << sway.All().toStdString();
    env = session + QStringList{"WAYLAND_DISPLAY=" + socket, "QT_QPA_PLATFORM=wayland",
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.filePath("no-bus")};
  }

  QImage Grab() {
    QProcess grim;
    Start(grim, user, env, {"grim", "-o", "HEADLESS-1", "-"});
    grim.waitForFinished(20000);
    return QImage::fromData(grim.readAllStandardOutput(), "PNG");
  }

  QTemporaryDir dir;
  QString home = dir.filePath("home");
  QString run = home + "/run";
  QString show = home + "/Show.scr";
  RunAs user;
  LineReader sway;
  QStringList env;
};

TEST_F(SwaySession, IdleStartsTheSaverOnTheOutputAndAKeyEndsItCleanly) {
  QByteArray output;
  ASSERT_EQ(RunToEnd(user, env, {home + "/saverpack", "install-idle", show, "--after-seconds", "2"},
                     &output),
            0)
      << output.toStdString();
  const QString installed = home + "/.local/share/slidesaver/hacks/Show.scr";

  LineReader watcher;
  Start(watcher.Process(), user, env, {home + "/slidesaver-idle"});
  ASSERT_TRUE(watcher.WaitForLine("idle times from the Wayland idle protocol"))
      << watcher.All().toStdString();
  ASSERT_TRUE(SaverStarted(watcher, installed));
  ExpectRedFullScreen([&] { return Grab(); }, QSize(1024, 768), watcher);

  ASSERT_EQ(RunToEnd(user, env, {"wtype", "-k", "space"}), 0);
  ExpectSaverEndedCleanly(watcher, installed, run);
  EXPECT_EQ(watcher.Stop(), 0) << watcher.All().toStdString();
}

// The compositor here has no keyboard until a virtual one joins the seat, and a client
// binds that keyboard only after it appeared: a lone `wtype -k Escape` presses before the
// presentation listens and only its release arrives. A second virtual keyboard, held for
// the test, keeps the seat's keyboard there.
TEST_F(SwaySession, PresentationFillsTheOutputAndEscEndsIt) {
  const QString presentation = home + "/Show.exe";
  ASSERT_TRUE(QFile::copy(show, presentation));
  Chown(presentation, user);
  LineReader shown(QProcess::StandardError);
  Start(shown.Process(), user, env + QStringList{"SLIDESAVER_TRACE=" + home + "/trace.txt"},
        {presentation});
  QImage screen;
  ASSERT_TRUE(WaitForCentre(
      Qt::red, [&] { return Grab(); }, 30000, &screen))
      << shown.All().toStdString();
  EXPECT_EQ(screen.pixelColor(2, 2), QColor(Qt::red)) << "not full screen";

  QProcess keyboard;
  Start(keyboard, user, env, {"wtype", "-s", "120000", "-k", "Shift_L"});
  bool ended = false;
  for (int attempt = 0; attempt < 20 && !ended; ++attempt) {
    ASSERT_EQ(RunToEnd(user, env, {"wtype", "-k", "Escape"}), 0);
    ended = shown.Process().waitForFinished(1000);
  }
  keyboard.kill();
  keyboard.waitForFinished(5000);
  ASSERT_TRUE(ended) << shown.All().toStdString();
  EXPECT_EQ(shown.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(shown.Process().exitCode(), 0);
  ExpectNoFilesLeft(run);
}

// Wayland lets no client read the screen: a saver that opens on the desktop (and shows
// slides over it) opens on its backdrop instead, and runs as any other.
TEST_F(SwaySession, DesktopStartSaverOpensOnItsBackdropAndRuns) {
  package::PackageDescription description =
      testsupport::SlidesPackage({testsupport::Plain(Qt::red)});
  description.trailer.DesktopStart = true;
  description.trailer.DesktopBackground = true;
  const QString saver = home + "/Desktop.scr";
  ASSERT_TRUE(testsupport::WriteSaverFile(saver, description));
  Chown(saver, user);
  LineReader shown;
  Start(shown.Process(), user, env, {saver, "/s"});
  QImage screen;
  EXPECT_TRUE(WaitForCentre(
      Qt::red, [&] { return Grab(); }, 30000, &screen))
      << shown.All().toStdString();
  EXPECT_EQ(shown.Stop(), 0) << shown.All().toStdString();
  ExpectNoFilesLeft(run);
}

}  // namespace
}  // namespace idletest
