#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/Process.h"

namespace extras {

// The desktops whose wallpaper we can set, by the settings tool each one reads.
enum class DesktopFamily {
  kGnome,     // GNOME and the desktops that show org.gnome.desktop.background
  kCinnamon,  // org.cinnamon.desktop.background
  kMate,      // org.mate.background
  kXfce,      // xfconf, channel xfce4-desktop
  kOther,     // nothing is changed
};

// The family named by XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME"): the
// first name we know decides, case ignored.
DesktopFamily DetectDesktop(std::string_view xdg_current_desktop);

// Runs one tool and waits for it; nullopt when the tool does not exist.
using ToolRunner = std::function<std::optional<platform::ToolResult>(const QString& program,
                                                                     const QStringList& args)>;

// The wallpaper styles: 0 tiled, 1 centred, 2 stretched, 3 at an origin (centred here:
// desktops know no origin), any other value centred.
enum WallpaperStyleCode { kStyleTiled = 0, kStyleCentred = 1, kStyleStretched = 2 };

// Tells the running desktop to show `file` in `style`. A tool that is missing or fails is
// not an error: the call returns whether a desktop took the new picture. On a desktop we
// cannot tell, one line on standard error names the ones we can.
bool TellDesktop(DesktopFamily family, const QString& file, int style, const ToolRunner& run);

// `text` as a GVariant string literal, the form gsettings reads its values in.
QString GVariantString(const QString& text);

}  // namespace extras
