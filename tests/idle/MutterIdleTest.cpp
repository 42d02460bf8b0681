// The watcher under GNOME's compositor (mutter, headless, on a private session bus): its
// idle monitor's watches start a real saver and input through mutter's remote-desktop
// interface ends it. An idle inhibitor held in the session keeps the saver away until it
// is released. The session manager is a stand-in of the test's on the same bus: without
// the full desktop no real one runs here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>

#include "WatcherHarness.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"

namespace idletest {
namespace {

constexpr uint kInhibitIdle = 8;
constexpr uint kKeyEscape = 1;  // evdev key codes
constexpr uint kKeySpace = 57;

// Answers IsInhibited like the session manager; lives on a thread of its own, so it
// answers while the test waits for the watcher's lines.
class SessionManagerStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

 public:
  std::atomic<bool> inhibited{true};

 public slots:
  Q_SCRIPTABLE bool IsInhibited(uint flags) { return (flags & kInhibitIdle) && inhibited; }
  void Release() {
    inhibited = false;
    emit InhibitorRemoved(QDBusObjectPath("/org/gnome/SessionManager/Inhibitor1"));
  }

 signals:
  Q_SCRIPTABLE void InhibitorRemoved(const QDBusObjectPath& inhibitor);
};

// The stand-in's thread; on every way out of the test the stand-in is deleted on it, where
// the bus relays its signals, and the thread ends.
struct ManagerThread {
  ~ManagerThread() {
    if (thread.isRunning()) {
      QMetaObject::invokeMethod(
          object, [this] { delete object; }, Qt::BlockingQueuedConnection);
      thread.quit();
      thread.wait();
    } else {
      delete object;
    }
  }
  QThread thread;
  SessionManagerStandIn* object = new SessionManagerStandIn;
};

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_idle";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// mutter, headless, on a private session bus of the test's, with a saver in the home.
class MutterSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("mutter").isEmpty()) {
      GTEST_SKIP() << "mutter is not installed";
    }
    EnsureCoreApplication();
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(run));
    ::chmod(QFile::encodeName(run).constData(), 0700);
    ASSERT_TRUE(testsupport::WriteSaverFile(
        show, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
    bus_daemon.Process().start("dbus-daemon",
                               {"--session", "--nofork", "--print-address=1", "--nopidfile"});
    ASSERT_TRUE(bus_daemon.WaitForLine("unix:")) << bus_daemon.All().toStdString();
    address = bus_daemon.All().trimmed().split('\n').last().trimmed();
    session = {"HOME=" + home, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run,
               "DBUS_SESSION_BUS_ADDRESS=" + address};
    Start(mutter.Process(), RunAs{}, session,
          {"mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1024x768",
           "--wayland-display", "slidesaver-test"});
    bus = QDBusConnection::connectToBus(address, "test-client");
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          return bus.interface()->isServiceRegistered("org.gnome.Mutter.IdleMonitor").value();
        },
        30000))
        << mutter.All().toStdString();
    env = session + QStringList{"WAYLAND_DISPLAY=slidesaver-test", "QT_QPA_PLATFORM=wayland"};
  }
  void TearDown() override {
    if (!remote_session.isEmpty()) {
      bus.call(QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", remote_session,
                                              kRemoteSession, "Stop"));
    }
    QDBusConnection::disconnectFromBus("test-client");
  }

  // Presses and releases the key of evdev code `keycode` as a remote-desktop client of mutter's.
  void PressKey(uint keycode) {
    if (remote_session.isEmpty()) {
      const QDBusReply<QDBusObjectPath> created = bus.call(QDBusMessage::createMethodCall(
          "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
          "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
      ASSERT_TRUE(created.isValid()) << created.error().message().toStdString();
      remote_session = created.value().path();
      const QDBusMessage started = bus.call(QDBusMessage::createMethodCall(
          "org.gnome.Mutter.RemoteDesktop", remote_session, kRemoteSession, "Start"));
      ASSERT_NE(started.type(), QDBusMessage::ErrorMessage) << started.errorMessage().toStdString();
    }
    for (bool pressed : {true, false}) {
      QDBusMessage key =
          QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", remote_session,
                                         kRemoteSession, "NotifyKeyboardKeycode");
      key << keycode << pressed;
      const QDBusMessage reply = bus.call(key);
      ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
  }

  static inline const QString kRemoteSession = "org.gnome.Mutter.RemoteDesktop.Session";
  QTemporaryDir dir;
  QString home = dir.filePath("home");
  QString run = dir.filePath("run");
  QString show = dir.filePath("Show.scr");
  LineReader bus_daemon{QProcess::StandardOutput};
  LineReader mutter;  // ended before the bus it is on
  QString address;
  QStringList session;
  QStringList env;
  QDBusConnection bus{QString()};
  QString remote_session;
};

TEST_F(MutterSession, InhibitedSessionKeepsTheSaverAwayThenIdleStartsItAndInputEndsIt) {
  ManagerThread manager_thread;
  SessionManagerStandIn& manager = *manager_thread.object;
  QDBusConnection manager_bus = QDBusConnection::connectToBus(address, "session-manager");
  ASSERT_TRUE(manager_bus.registerObject("/org/gnome/SessionManager", &manager,
                                         QDBusConnection::ExportScriptableContents));
  ASSERT_TRUE(manager_bus.registerService("org.gnome.SessionManager"));
  // Registered first: what the bus hangs on it moves along.
  manager.moveToThread(&manager_thread.thread);
  manager_thread.thread.start();

  QByteArray output;
  ASSERT_EQ(
      RunToEnd(RunAs{}, env, {kSaverpack, "install-idle", show, "--after-seconds", "1"}, &output),
      0)
      << output.toStdString();
  const QString installed = home + "/.local/share/slidesaver/hacks/Show.scr";

  LineReader watcher;
  Start(watcher.Process(), RunAs{}, env, {kWatcher});
  ASSERT_TRUE(watcher.WaitForLine("idle times from the GNOME idle monitor"))
      << watcher.All().toStdString();
  ASSERT_TRUE(watcher.WaitForLine("the session inhibits idleness: no saver"))
      << watcher.All().toStdString();
  EXPECT_FALSE(watcher.All().contains("idle: starting"));
  EXPECT_TRUE(ProcessesOf(installed).isEmpty());

  QMetaObject::invokeMethod(&manager, "Release", Qt::QueuedConnection);
  ASSERT_TRUE(SaverStarted(watcher, installed));

  // Input as a remote-desktop client makes it: a key pressed and released.
  PressKey(kKeySpace);
  ExpectSaverEndedCleanly(watcher, installed, run);
  EXPECT_EQ(watcher.Stop(), 0) << watcher.All().toStdString();

  manager_bus.unregisterService("org.gnome.SessionManager");
  manager_bus.unregisterObject("/org/gnome/SessionManager");
}

TEST_F(MutterSession, PresentationRunsAndEscEndsIt) {
  const QString presentation = dir.filePath("Show.exe");
  ASSERT_TRUE(QFile::copy(show, presentation));
  const QString trace = dir.filePath("trace.txt");
  LineReader shown;
  Start(shown.Process(), RunAs{}, env + QStringList{"SLIDESAVER_TRACE=" + trace}, {presentation});
  bool on_screen = false;
  for (QDeadlineTimer deadline(30000); !on_screen && !deadline.hasExpired();) {
    QFile file(trace);
    on_screen = file.open(QIODevice::ReadOnly) && file.readAll().contains("slide shown");
    if (!on_screen) shown.Process().waitForFinished(100);
  }
  ASSERT_TRUE(on_screen) << shown.All().toStdString();
  // The remote-desktop keyboard joins the seat at its first key, which the presentation,
  // binding the new keyboard only then, does not see; so press until it ends (bounded).
  bool ended = false;
  for (int attempt = 0; attempt < 20 && !ended; ++attempt) {
    PressKey(kKeyEscape);
    ended = shown.Process().waitForFinished(1000);
  }
  ASSERT_TRUE(ended) << shown.All().toStdString();
  EXPECT_EQ(shown.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(shown.Process().exitCode(), 0);
  ExpectNoFilesLeft(run);
}

}  // namespace
}  // namespace idletest

#include "MutterIdleTest.moc"
