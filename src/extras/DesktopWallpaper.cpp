/*
 * Asks a Linux desktop to show a wallpaper file by running its settings tools through a
 * caller-supplied ToolRunner. DetectDesktop maps XDG_CURRENT_DESKTOP to a family, and TellDesktop
 * dispatches on that family. The gsettings families set a picture key, a dark-style key where one
 * exists, and picture-options. Xfce lists its channel and sets each backdrop's last-image and
 * image-style. For gsettings only the picture key's result decides success. The style writes are
 * made but never checked.
 */
#include "extras/DesktopWallpaper.h"

#include <QUrl>
#include <cstdio>

namespace extras {
namespace {

const QString kGsettings = QStringLiteral("gsettings");
const QString kXfconf = QStringLiteral("xfconf-query");
const QString kXfceChannel = QStringLiteral("xfce4-desktop");

// A missing tool (nullopt) and a nonzero exit code both count as failure.
bool Succeeded(const std::optional<platform::ToolResult>& r) { return r && r->exit_code == 0; }

// GNOME, Cinnamon and MATE share these names for picture-options.
QString PictureOption(int style) {
  // kStyleCentred, code 3 and any unknown code all fall to centred.
  switch (style) {
    case kStyleTiled:
      return QStringLiteral("wallpaper");
    case kStyleStretched:
      return QStringLiteral("stretched");
    default:
      return QStringLiteral("centered");
  }
}

// xfdesktop's image-style: 1 centred, 2 tiled, 3 stretched.
int XfceImageStyle(int style) {
  switch (style) {
    case kStyleTiled:
      return 2;
    case kStyleStretched:
      return 3;
    default:
      return 1;
  }
}

bool SetKey(const ToolRunner& run, const QString& schema, const QString& key,
            const QString& value) {
  // The value is passed as a quoted GVariant string, because gsettings parses its value argument
  // rather than taking it as plain text.
  return Succeeded(run(kGsettings, {QStringLiteral("set"), schema, key, GVariantString(value)}));
}

bool TellGsettingsDesktop(const QString& schema, bool has_dark_variant, bool wants_uri,
                          const QString& file, int style, const ToolRunner& run) {
  const QString picture = wants_uri ? QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) : file;
  const QString picture_key =
      wants_uri ? QStringLiteral("picture-uri") : QStringLiteral("picture-filename");
  if (!SetKey(run, schema, picture_key, picture)) return false;
  // Only newer GNOME releases have the dark-style picture; elsewhere this fails harmlessly.
  if (has_dark_variant) SetKey(run, schema, QStringLiteral("picture-uri-dark"), picture);
  // The result is ignored: the picture has already been taken, so a style that cannot be written
  // does not turn this into a failure.
  SetKey(run, schema, QStringLiteral("picture-options"), PictureOption(style));
  return true;
}

// Every monitor and workspace of xfdesktop has its own last-image property.
bool TellXfce(const QString& file, int style, const ToolRunner& run) {
  // The -l option lists the channel's properties, one per line, in the tool's output.
  const std::optional<platform::ToolResult> listed =
      run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")});
  if (!Succeeded(listed)) return false;
  bool told = false;
  const QString suffix = QStringLiteral("/last-image");
  for (const QByteArray& raw : listed->output.split('\n')) {
    const QString property = QString::fromUtf8(raw).trimmed();
    // For example, /backdrop/screen0/monitor0/workspace0/last-image matches, while the same path
    // ending in /image-style does not.
    if (!property.startsWith(QLatin1String("/backdrop/")) || !property.endsWith(suffix)) continue;
    if (!Succeeded(run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), property,
                                 QStringLiteral("-s"), file}))) {
      // A property that cannot be set is skipped, and the other monitors and workspaces are still
      // tried.
      continue;
    }
    told = true;
    // Chopping /last-image off gives the sibling property, for example .../workspace0/image-style.
    // The -n option creates it when it is missing, and -t int gives it its type.
    const QString style_property = property.chopped(suffix.size()) + QStringLiteral("/image-style");
    run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), style_property,
                  QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                  QStringLiteral("-s"), QString::number(XfceImageStyle(style))});
  }
  // True when at least one backdrop took the picture.
  return told;
}

}  // namespace

DesktopFamily DetectDesktop(std::string_view xdg_current_desktop) {
  // SkipEmptyParts drops empty names, so a string like "ubuntu::GNOME" still gives two names. The
  // loop returns on the first name it knows, so the list's order decides.
  const QStringList names = QString::fromUtf8(xdg_current_desktop.data(),
                                              static_cast<qsizetype>(xdg_current_desktop.size()))
                                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& raw : names) {
    const QString name = raw.trimmed().toLower();
    if (name == QLatin1String("gnome") || name == QLatin1String("gnome-classic") ||
        name == QLatin1String("gnome-flashback") || name == QLatin1String("unity") ||
        name == QLatin1String("budgie") || name == QLatin1String("pantheon") ||
        name == QLatin1String("ubuntu") || name == QLatin1String("pop")) {
      return DesktopFamily::kGnome;
    }
    if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon")) {
      return DesktopFamily::kCinnamon;
    }
    if (name == QLatin1String("mate")) return DesktopFamily::kMate;
    if (name == QLatin1String("xfce")) return DesktopFamily::kXfce;
  }
  return DesktopFamily::kOther;
}

QString GVariantString(const QString& text) {
  QString escaped = text;
  // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
  // doubled again. For example, it's becomes 'it\'s'.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool TellDesktop(DesktopFamily family, const QString& file, int style, const ToolRunner& run) {
  switch (family) {
    case DesktopFamily::kGnome:
      return TellGsettingsDesktop(QStringLiteral("org.gnome.desktop.background"), true, true, file,
                                  style, run);
    case DesktopFamily::kCinnamon:
      return TellGsettingsDesktop(QStringLiteral("org.cinnamon.desktop.background"), false, true,
                                  file, style, run);
    case DesktopFamily::kMate:
      return TellGsettingsDesktop(QStringLiteral("org.mate.background"), false, false, file, style,
                                  run);
    case DesktopFamily::kXfce:
      return TellXfce(file, style, run);
    case DesktopFamily::kOther:
      break;
  }
  // Only kOther reaches this point, since every other case returns. The path is printed so the
  // user can set the picture by hand.
  std::fprintf(stderr,
               "The wallpaper picture is in %s; only GNOME and its relatives, Cinnamon, MATE and "
               "Xfce can be told to show it.\n",
               file.toLocal8Bit().constData());
  std::fflush(stderr);
  return false;
}

}  // namespace extras
