#pragma once

// The idle watcher's settings: which saver starts, after how long without input, and
// whether it is on. One small key=value file that `saverpack install-idle` writes and
// slidesaver-idle reads again whenever it changes.

#include <string>

#include "base/Result.h"

namespace idle {

struct IdleConfig {
  std::string saver;        // absolute path of the saver (NAME.scr)
  int after_seconds = 600;  // idle time before it starts
  bool enabled = true;
};

// The longest idle time accepted: one day.
inline constexpr int kMaxAfterSeconds = 24 * 60 * 60;

// ${XDG_CONFIG_HOME:-$HOME/.config}/slidesaver/idle.conf; empty when neither is set.
std::string IdleConfigPath();

// Reads the file's text. Keys: saver=, minutes= (the user's unit), seconds= (finer, wins
// over minutes), enabled=true|false; '#' starts a comment line. An error naming the line
// on an unknown key or a bad value, or when no saver is named.
base::Result<IdleConfig> ParseIdleConfig(const std::string& text);

// The file's text for `config`; whole minutes are written as minutes.
std::string FormatIdleConfig(const IdleConfig& config);

// Reads and parses the file at `path`; an error names the file.
base::Result<IdleConfig> LoadIdleConfig(const std::string& path);

}  // namespace idle
