#include "platform/RunModeHost.h"

#include <QFileInfo>

namespace platform {
namespace {

// Options of a screen locker's hack command line. Single and double dashes are both in use.
bool IsOption(const QString& arg, const char* name) {
  const QString bare = arg.startsWith(QStringLiteral("--")) ? arg.mid(2) : arg.mid(1);
  return arg.startsWith(u'-') && bare == QLatin1String(name);
}

// Reads the hack options; true when any selects hack mode.
bool ParseHackOptions(const QStringList& args, RunModeRequest& request) {
  bool hack = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args.at(i);
    if (IsOption(arg, "root")) {
      hack = true;
    } else if (IsOption(arg, "window-id")) {
      hack = true;
      if (i + 1 < args.size()) request.target_window = ParseWindowId(args.at(++i));
    } else if (arg.startsWith(QStringLiteral("--window-id="))) {
      hack = true;
      request.target_window = ParseWindowId(arg.section(u'=', 1));
    } else if (IsOption(arg, "visual")) {
      ++i;  // its value is ignored with it
    }
    // -install, --fps and anything else a host adds are ignored.
  }
  return hack;
}

}  // namespace

std::optional<uint64_t> ParseWindowId(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  qulonglong id = 0;
  if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
    id = t.mid(2).toULongLong(&ok, 16);
  } else {
    id = t.toULongLong(&ok, 10);
  }
  if (!ok || id == 0) return std::nullopt;
  return id;
}

RunModeRequest ParseRunModeArguments(const QStringList& args, const QString& xscreensaver_window) {
  RunModeRequest request;
  const QString first = args.isEmpty() ? QString() : args.first().toUpper();
  request.switch_char = first.size() >= 2 ? first.at(1) : QChar();

  RunModeRequest hack = request;
  const bool hack_option = ParseHackOptions(args, hack);
  if (hack_option || !xscreensaver_window.isEmpty()) {
    hack.mode = RunMode::kHack;
    // An explicit window id wins over the one the host put into the environment.
    if (!hack.target_window) hack.target_window = ParseWindowId(xscreensaver_window);
    return hack;
  }

  if (request.switch_char == u'P') {
    request.mode = RunMode::kPreview;
  } else if (request.switch_char == u'S') {
    request.mode = RunMode::kSaver;
  } else if (request.switch_char == u'A') {
    request.mode = RunMode::kPasswordChange;
  }
  if (args.size() >= 2) {
    bool ok = false;
    const qulonglong id = args.at(1).toULongLong(&ok, 10);
    if (ok) request.target_window = id;
  }
  return request;
}

bool IsPresentationName(const QString& executable_path) {
  return QFileInfo(executable_path).fileName().toUpper().endsWith(QStringLiteral(".EXE"));
}

}  // namespace platform
