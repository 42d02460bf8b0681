/*
 * Tracks idleness through mutter's idle monitor on the session bus. Watch() adds an idle watch;
 * when it fires, a one-shot user-active watch is added so that the next input ends the quiet
 * period. The quiet_ and reported_ flags make sure Idle() is sent once per quiet period, and only
 * while the session manager does not inhibit idleness. Active() is sent only after a reported
 * Idle(). Every bus call blocks the main thread for at most kCallTimeoutMs.
 */
#include "idle/GnomeIdleSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace idle {
namespace {

const QString kMonitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kMonitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kSessionService = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");
const QString kSessionInterface = QStringLiteral("org.gnome.SessionManager");
constexpr uint kInhibitIdle = 8;  // the session manager's "idle" inhibit flag
constexpr int kCallTimeoutMs = 5000;

}  // namespace

std::unique_ptr<GnomeIdleSource> GnomeIdleSource::Create(const QDBusConnection& bus) {
  // A missing interface or an unregistered monitor gives nullptr, so ChooseIdleSource moves on to
  // the next kind of source.
  if (!bus.isConnected() || !bus.interface()) return nullptr;
  if (!bus.interface()->isServiceRegistered(kMonitorService).value()) return nullptr;
  return std::unique_ptr<GnomeIdleSource>(new GnomeIdleSource(bus));
}

GnomeIdleSource::GnomeIdleSource(const QDBusConnection& bus) : bus_(bus) {
  bus_.connect(kMonitorService, kMonitorPath, kMonitorInterface, QStringLiteral("WatchFired"), this,
               SLOT(OnWatchFired(uint)));
  // An inhibitor's removal retries a quiet period that was held back while idleness was inhibited.
  bus_.connect(kSessionService, kSessionPath, kSessionInterface, QStringLiteral("InhibitorRemoved"),
               this, SLOT(OnInhibitorRemoved()));
  // Only the monitor's own owner changes: a busy bus's others would wake us for nothing.
  auto* gone = new QDBusServiceWatcher(kMonitorService, bus_,
                                       QDBusServiceWatcher::WatchForUnregistration, this);
  connect(gone, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    // The service's watches went away with it, so the ids are cleared rather than passed to
    // RemoveWatch on a service that is gone.
    idle_watch_ = active_watch_ = 0;
    emit Lost(QStringLiteral("the idle monitor left the session bus"));
  });
}

QString GnomeIdleSource::Name() const {
  return QStringLiteral("GNOME idle monitor (org.gnome.Mutter.IdleMonitor on the session bus)");
}

void GnomeIdleSource::Watch(int timeout_ms) {
  // Clears any earlier watches and both flags, so re-arming with a new time starts a fresh quiet
  // period.
  Unwatch();
  timeout_ms_ = timeout_ms;
  QDBusMessage call = QDBusMessage::createMethodCall(kMonitorService, kMonitorPath,
                                                     kMonitorInterface, "AddIdleWatch");
  call << static_cast<quint64>(timeout_ms);
  const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    emit Lost(QStringLiteral("the idle monitor refused a watch: ") + reply.error().message());
    return;
  }
  // The id is kept so OnWatchFired can tell this watch's signal from those of the active watch and
  // of other clients.
  idle_watch_ = reply.value();
  // Already idle for longer than the new time: the watch will not fire until the next
  // quiet period, so report it now.
  if (IdleTimeMs() >= static_cast<quint64>(timeout_ms)) OnWatchFired(idle_watch_);
}

void GnomeIdleSource::Unwatch() {
  RemoveWatch(&idle_watch_);
  RemoveWatch(&active_watch_);
  quiet_ = false;
  reported_ = false;
}

void GnomeIdleSource::RemoveWatch(uint* id) {
  // Zero means no watch is held. Because the id is reset afterwards, calling this twice is
  // harmless.
  if (*id == 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kMonitorService, kMonitorPath,
                                                     kMonitorInterface, "RemoveWatch");
  call << *id;
  // The reply is ignored, and the id is cleared whether or not the monitor still knew the watch.
  bus_.call(call, QDBus::Block, kCallTimeoutMs);
  *id = 0;
}

void GnomeIdleSource::AddActiveWatch() {
  // Keeps one active watch per quiet period even if the idle watch fires again.
  if (active_watch_ != 0) return;
  const QDBusReply<uint> reply =
      bus_.call(QDBusMessage::createMethodCall(kMonitorService, kMonitorPath, kMonitorInterface,
                                               "AddUserActiveWatch"),
                QDBus::Block, kCallTimeoutMs);
  if (reply.isValid()) active_watch_ = reply.value();
}

quint64 GnomeIdleSource::IdleTimeMs() {
  const QDBusReply<quint64> reply =
      bus_.call(QDBusMessage::createMethodCall(kMonitorService, kMonitorPath, kMonitorInterface,
                                               "GetIdletime"),
                QDBus::Block, kCallTimeoutMs);
  // A failed call counts as zero idle time, so Watch() then waits for the watch to fire instead of
  // reporting idleness at once.
  return reply.isValid() ? reply.value() : 0;
}

bool GnomeIdleSource::IdleInhibited() {
  QDBusMessage call = QDBusMessage::createMethodCall(kSessionService, kSessionPath,
                                                     kSessionInterface, "IsInhibited");
  call << kInhibitIdle;
  const QDBusReply<bool> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  return reply.isValid() && reply.value();  // no session manager: nothing inhibits
}

void GnomeIdleSource::ReportIdle() {
  // The reported_ flag stops a second Idle() in one quiet period. The quiet_ check makes an
  // inhibitor removed while the user is active do nothing.
  if (reported_ || !quiet_) return;
  // reported_ stays false here, so a later InhibitorRemoved signal in the same quiet period can
  // still send Idle().
  if (IdleInhibited()) {  // the inhibitor's removal asks again
    emit Note(QStringLiteral("idle, but the session inhibits idleness: no saver"));
    return;
  }
  reported_ = true;
  emit Idle();
}

void GnomeIdleSource::OnWatchFired(uint id) {
  // Zero marks "no watch" in both id fields, so a zero id must match neither of them.
  if (id == 0) return;
  if (id == idle_watch_) {
    quiet_ = true;
    AddActiveWatch();  // before anything slow, so no input is missed
    ReportIdle();
  } else if (id == active_watch_) {
    active_watch_ = 0;  // user-active watches fire once
    const bool was_reported = reported_;
    quiet_ = false;
    reported_ = false;
    // A quiet period that was never reported, for example because it was inhibited, ends without
    // an Active() signal.
    if (was_reported) emit Active();
  }
}

void GnomeIdleSource::OnInhibitorRemoved() { ReportIdle(); }

}  // namespace idle
