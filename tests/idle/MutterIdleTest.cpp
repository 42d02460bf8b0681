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

#include "SaverFiles.h"
#include "WatcherHarness.h"

namespace idletest {
namespace {

constexpr uint kInhibitIdle = 8;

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

TEST(MutterIdle, InhibitedSessionKeepsTheSaverAwayThenIdleStartsItAndInputEndsIt) {
  if (QStandardPaths::findExecutable("mutter").isEmpty()) GTEST_SKIP() << "mutter is not installed";
  EnsureCoreApplication();
  QTemporaryDir dir;
  const QString home = dir.filePath("home");
  const QString run = dir.filePath("run");
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(run));
  ::chmod(QFile::encodeName(run).constData(), 0700);
  const QString show = dir.filePath("Show.scr");
  ASSERT_TRUE(desktop::WriteSaverFile(show, desktop::SlidesPackage({desktop::Plain(Qt::red)})));

  LineReader bus_daemon(QProcess::StandardOutput);
  bus_daemon.Process().start("dbus-daemon",
                             {"--session", "--nofork", "--print-address=1", "--nopidfile"});
  ASSERT_TRUE(bus_daemon.WaitForLine("unix:")) << bus_daemon.All().toStdString();
  const QString address = bus_daemon.All().trimmed().split('\n').last().trimmed();
  const QStringList session = {"HOME=" + home, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run,
                               "DBUS_SESSION_BUS_ADDRESS=" + address};
  LineReader mutter;
  Start(mutter.Process(), RunAs{}, session,
        {"mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1024x768",
         "--wayland-display", "slidesaver-test"});

  QDBusConnection bus = QDBusConnection::connectToBus(address, "test-client");
  ASSERT_TRUE(bus.isConnected());
  bool monitor = false;
  for (QDeadlineTimer deadline(30000); !monitor && !deadline.hasExpired();) {
    monitor = bus.interface()->isServiceRegistered("org.gnome.Mutter.IdleMonitor").value();
    if (!monitor) QThread::msleep(100);
  }
  ASSERT_TRUE(monitor) << mutter.All().toStdString();

  ManagerThread manager_thread;
  SessionManagerStandIn& manager = *manager_thread.object;
  QDBusConnection manager_bus = QDBusConnection::connectToBus(address, "session-manager");
  ASSERT_TRUE(manager_bus.registerObject("/org/gnome/SessionManager", &manager,
                                         QDBusConnection::ExportScriptableContents));
  ASSERT_TRUE(manager_bus.registerService("org.gnome.SessionManager"));
  // Registered first: what the bus hangs on it moves along.
  manager.moveToThread(&manager_thread.thread);
  manager_thread.thread.start();

  const QStringList env =
      session + QStringList{"WAYLAND_DISPLAY=slidesaver-test", "QT_QPA_PLATFORM=wayland"};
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
  ASSERT_TRUE(watcher.WaitForLine("idle: starting " + installed)) << watcher.All().toStdString();
  ASSERT_TRUE(watcher.WaitForLine("saver started")) << watcher.All().toStdString();
  EXPECT_FALSE(ProcessesOf(installed).isEmpty()) << watcher.All().toStdString();

  // Input as a remote-desktop client makes it: a key pressed and released.
  const QDBusReply<QDBusObjectPath> created = bus.call(QDBusMessage::createMethodCall(
      "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
      "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
  ASSERT_TRUE(created.isValid()) << created.error().message().toStdString();
  const QString session_path = created.value().path();
  const QString session_interface = "org.gnome.Mutter.RemoteDesktop.Session";
  const QDBusMessage started = bus.call(QDBusMessage::createMethodCall(
      "org.gnome.Mutter.RemoteDesktop", session_path, session_interface, "Start"));
  ASSERT_NE(started.type(), QDBusMessage::ErrorMessage) << started.errorMessage().toStdString();
  for (bool pressed : {true, false}) {
    QDBusMessage key = QDBusMessage::createMethodCall(
        "org.gnome.Mutter.RemoteDesktop", session_path, session_interface, "NotifyKeyboardKeysym");
    key << 0x20u << pressed;
    const QDBusMessage reply = bus.call(key);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }
  ASSERT_TRUE(watcher.WaitForLine("saver ended")) << watcher.All().toStdString();
  EXPECT_TRUE(ProcessesOf(installed).isEmpty());
  EXPECT_TRUE(desktop::FilesIn(run + "/slidesaver").isEmpty())
      << desktop::FilesIn(run + "/slidesaver").join(" ").toStdString();
  EXPECT_EQ(watcher.Stop(), 0) << watcher.All().toStdString();

  bus.call(QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", session_path,
                                          session_interface, "Stop"));
  manager_bus.unregisterService("org.gnome.SessionManager");
  manager_bus.unregisterObject("/org/gnome/SessionManager");
  mutter.Stop();
  bus_daemon.Stop();
}

}  // namespace
}  // namespace idletest

#include "MutterIdleTest.moc"
