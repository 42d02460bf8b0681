#pragma once

#include <QSocketNotifier>
#include <memory>

#include "idle/IdleSource.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace idle {

// wlroots compositors (sway and relatives) and KDE Plasma on Wayland: the compositor's
// idle protocol, ext-idle-notify-v1 where offered, else org_kde_kwin_idle. The compositor
// honours idle inhibitors itself, so an inhibited session never reports idle.
class WaylandIdleSource : public IdleSource {
  Q_OBJECT

 public:
  // nullptr when there is no Wayland display or it offers neither protocol.
  static std::unique_ptr<WaylandIdleSource> Create();
  ~WaylandIdleSource() override;

  QString Name() const override;
  void Watch(int timeout_ms) override;
  void Unwatch() override;

  // Protocol events; public for the C listeners.
  void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void OnIdled();
  void OnResumed();

 private:
  WaylandIdleSource() = default;
  void Dispatch();
  void Flush();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
  std::unique_ptr<QSocketNotifier> readable_;
  bool idle_ = false;
};

}  // namespace idle
