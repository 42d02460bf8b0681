#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

enum class RunMode { kConfigBox, kPreview, kSaver, kPasswordChange, kHack };

// What the command line asks for.
struct RunModeRequest {
  RunMode mode = RunMode::kConfigBox;
  QChar switch_char;                      // upper-cased second character of the first argument
  std::optional<uint64_t> target_window;  // the window to draw in (preview or hack)
};

// The screen-saver convention: the second character of the upper-cased first argument
// decides ("P" preview, "S" saver, "A" password change, anything else the configuration
// box); the second argument names a window in decimal.
//
// A screen locker's hack is started differently: `--root`/`-root`, `--window-id ID` or
// `-window-id ID` (decimal or 0x hex), or the locker's window in `xscreensaver_window` (the
// environment variable XSCREENSAVER_WINDOW) select hack mode, which wins over the
// convention above. The other options such lockers pass (`-install`, `-visual X`, `--fps`)
// are accepted and ignored. `args` excludes the program name.
RunModeRequest ParseRunModeArguments(const QStringList& args,
                                     const QString& xscreensaver_window = QString());

// A window id as hack hosts write it: decimal or 0x hex. Nothing for anything else.
std::optional<uint64_t> ParseWindowId(const QString& text);

// A saver started under a name ending in ".EXE" (any letter case) is a presentation.
bool IsPresentationName(const QString& executable_path);

}  // namespace platform
