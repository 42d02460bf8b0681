/*
 * Watches idle time through the compositor. Create() connects, binds the seat and any idle
 * protocol during one registry roundtrip, and hooks the display socket to Dispatch(). Watch()
 * requests one notification object with the timeout. The C listener functions forward its idled
 * and resumed events to OnIdled() and OnResumed(), which emit Idle() and Active() only when idle_
 * changes. Requests wait in libwayland's buffer until sent, so every path that issues them ends
 * with Flush().
 */
#include "idle/WaylandIdleSource.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace idle {
namespace {

void HandleGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t version) {
  static_cast<WaylandIdleSource*>(data)->OnGlobal(registry, name, interface, version);
}
// Removed globals are ignored, so a seat or notifier bound earlier keeps its proxy.
void HandleGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {HandleGlobal, HandleGlobalRemove};

void HandleIdled(void* data, ext_idle_notification_v1*) {
  static_cast<WaylandIdleSource*>(data)->OnIdled();
}
void HandleResumed(void* data, ext_idle_notification_v1*) {
  static_cast<WaylandIdleSource*>(data)->OnResumed();
}
const ext_idle_notification_v1_listener kNotificationListener = {HandleIdled, HandleResumed};

void HandleKdeIdle(void* data, org_kde_kwin_idle_timeout*) {
  static_cast<WaylandIdleSource*>(data)->OnIdled();
}
void HandleKdeResumed(void* data, org_kde_kwin_idle_timeout*) {
  static_cast<WaylandIdleSource*>(data)->OnResumed();
}
const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {HandleKdeIdle, HandleKdeResumed};

}  // namespace

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::Create() {
  // Without a Wayland session libwayland would try a default socket and complain.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if ((!name || !*name) && (!socket || !*socket)) return nullptr;
  std::unique_ptr<WaylandIdleSource> source(new WaylandIdleSource);
  source->display_ = wl_display_connect(nullptr);
  // Each early return destroys the partly built source, and its destructor releases only the
  // members already set.
  if (!source->display_) return nullptr;
  source->registry_ = wl_display_get_registry(source->display_);
  wl_registry_add_listener(source->registry_, &kRegistryListener, source.get());
  // The roundtrip waits until the compositor has announced its globals, so OnGlobal has bound them
  // before the check below.
  if (wl_display_roundtrip(source->display_) < 0) return nullptr;
  // A seat and at least one of the two idle protocols are required.
  if (!source->seat_ || (!source->notifier_ && !source->kde_idle_)) return nullptr;
  source->readable_ =
      std::make_unique<QSocketNotifier>(wl_display_get_fd(source->display_), QSocketNotifier::Read);
  connect(source->readable_.get(), &QSocketNotifier::activated, source.get(),
          &WaylandIdleSource::Dispatch);
  return source;
}

WaylandIdleSource::~WaylandIdleSource() {
  // The socket notifier goes first, so Dispatch cannot run on a display that is being torn down.
  readable_.reset();
  Unwatch();
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
}

void WaylandIdleSource::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                                 uint32_t) {
  // Only the first seat announced is bound; later seats are ignored.
  if (!seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    notifier_ = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    kde_idle_ = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

QString WaylandIdleSource::Name() const {
  return notifier_ ? QStringLiteral("Wayland idle protocol (ext-idle-notify-v1)")
                   : QStringLiteral("Wayland idle protocol (org_kde_kwin_idle)");
}

void WaylandIdleSource::Watch(int timeout_ms) {
  Unwatch();
  // Relies on Create having ensured that notifier_ or kde_idle_ exists, so the else branch has a
  // KDE object.
  if (notifier_) {
    notification_ = ext_idle_notifier_v1_get_idle_notification(
        notifier_, static_cast<uint32_t>(timeout_ms), seat_);
    ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
  } else {
    kde_timeout_ =
        org_kde_kwin_idle_get_idle_timeout(kde_idle_, seat_, static_cast<uint32_t>(timeout_ms));
    org_kde_kwin_idle_timeout_add_listener(kde_timeout_, &kKdeTimeoutListener, this);
  }
  Flush();
}

void WaylandIdleSource::Unwatch() {
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kde_timeout_) org_kde_kwin_idle_timeout_release(kde_timeout_);
  notification_ = nullptr;
  kde_timeout_ = nullptr;
  // Clearing idle_ lets the next watch's first idled event emit Idle() again. Unwatch itself emits
  // no Active().
  idle_ = false;
  Flush();
}

void WaylandIdleSource::OnIdled() {
  // Repeated idled events without a resume between them emit Idle() only once.
  if (idle_) return;
  idle_ = true;
  emit Idle();
}

void WaylandIdleSource::OnResumed() {
  if (!idle_) return;
  idle_ = false;
  emit Active();
}

void WaylandIdleSource::Dispatch() {
  // wl_display_dispatch reads the socket and runs the listeners above. A negative result means the
  // connection failed, so the notifier is disabled to stop it firing on a dead descriptor.
  if (wl_display_dispatch(display_) < 0) {
    readable_->setEnabled(false);
    emit Lost(QStringLiteral("the Wayland compositor closed the connection"));
    return;
  }
  Flush();
}

void WaylandIdleSource::Flush() {
  if (display_) wl_display_flush(display_);
}

}  // namespace idle
