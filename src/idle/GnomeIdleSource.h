#pragma once

#include <QDBusConnection>
#include <memory>

#include "idle/IdleSource.h"

namespace idle {

// GNOME (Wayland and X11): mutter's idle monitor on the session bus, an idle watch and a
// one-shot user-active watch, and the session manager's inhibitor flag, so a film or a
// presentation that inhibits idleness keeps the saver away. Without a session manager on
// the bus nothing counts as inhibited.
class GnomeIdleSource : public IdleSource {
  Q_OBJECT

 public:
  // nullptr when the session bus has no idle monitor.
  static std::unique_ptr<GnomeIdleSource> Create(const QDBusConnection& bus);

  QString Name() const override;
  void Watch(int timeout_ms) override;
  void Unwatch() override;

 private:
  explicit GnomeIdleSource(const QDBusConnection& bus);

  bool IdleInhibited();
  quint64 IdleTimeMs();
  void RemoveWatch(uint* id);
  void AddActiveWatch();
  void ReportIdle();

 private slots:
  void OnWatchFired(uint id);
  void OnInhibitorRemoved();

 private:
  QDBusConnection bus_;
  int timeout_ms_ = 0;
  uint idle_watch_ = 0;
  uint active_watch_ = 0;
  bool quiet_ = false;     // the idle watch fired and no input came since
  bool reported_ = false;  // Idle() was sent for this quiet period
};

}  // namespace idle
