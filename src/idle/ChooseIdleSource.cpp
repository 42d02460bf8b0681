/*
 * Tries each desktop's idle interface in turn and returns the first one that can be created, or an
 * error when none can. The order matters because one session can offer several of them, and only
 * the first that answers is used.
 */
#include "idle/ChooseIdleSource.h"

#include <QDBusConnection>

#include "idle/GnomeIdleSource.h"
#include "idle/WaylandIdleSource.h"
#include "idle/X11IdleSource.h"

namespace idle {

// Each Create returns null when its interface is absent, so a later source is only built when
// every earlier one has failed.
base::Result<std::unique_ptr<IdleSource>> ChooseIdleSource() {
  using Chosen = base::Result<std::unique_ptr<IdleSource>>;
  if (auto gnome = GnomeIdleSource::Create(QDBusConnection::sessionBus()))
    return Chosen(std::move(gnome));
  if (auto wayland = WaylandIdleSource::Create()) return Chosen(std::move(wayland));
  if (auto x11 = X11IdleSource::Create()) return Chosen(std::move(x11));
  return Chosen::Error(
      "this session offers no idle interface we know: no org.gnome.Mutter.IdleMonitor on "
      "the session bus, no Wayland compositor with ext-idle-notify-v1 or org_kde_kwin_idle, "
      "no X display with MIT-SCREEN-SAVER and XInput 2");
}

}  // namespace idle
