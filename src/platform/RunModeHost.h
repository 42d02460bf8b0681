#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

enum class RunMode { kConfigBox, kPreview, kSaver, kPasswordChange };

// What the screen-saver command line asks for.
struct RunModeRequest {
  RunMode mode = RunMode::kConfigBox;
  QChar switch_char;                      // upper-cased second character of the first argument
  std::optional<uint64_t> target_window;  // the second argument, when it is a decimal number
};

// The screen-saver convention: the second character of the upper-cased first argument
// decides ("P" preview, "S" saver, "A" password change, anything else the configuration
// box); the second argument names a window in decimal. `args` excludes the program name.
RunModeRequest ParseRunModeArguments(const QStringList& args);

// A saver started under a name ending in ".EXE" (any letter case) is a presentation.
bool IsPresentationName(const QString& executable_path);

}  // namespace platform
