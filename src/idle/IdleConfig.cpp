/*
 * Reads and writes the idle watcher's key=value settings file and finds where that file lives.
 * Parsing goes line by line and stops at the first bad line with an error naming its number. The
 * wait comes from seconds= when present, otherwise from minutes=. Formatting writes whole minutes
 * as minutes, so a round trip keeps the user's unit.
 */
#include "idle/IdleConfig.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace idle {
namespace {

std::string Trim(const std::string& text) {
  // Tabs and carriage returns count as blanks, so files with CRLF line endings parse the same as
  // LF ones.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<int> ParseCount(const std::string& text, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number. For example, "10 min" stops at the space and fails, and an
  // empty value fails too. A value outside 1..max also fails.
  if (ec != std::errc() || ptr != end || value < 1 || value > max) return std::nullopt;
  return value;
}

}  // namespace

std::string IdleConfigPath() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME is treated as unset and falls back to HOME.
  if (config_home && *config_home) return std::string(config_home) + "/slidesaver/idle.conf";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/slidesaver/idle.conf";
  return {};
}

base::Result<IdleConfig> ParseIdleConfig(const std::string& text) {
  using Parsed = base::Result<IdleConfig>;
  IdleConfig config;
  std::optional<int> minutes, seconds;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line);
    // Lines that are blank after trimming, and lines starting with '#', are skipped but still
    // counted, so error line numbers match the file.
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      return Parsed::Error(where + "expected KEY=VALUE");
    }
    // Only the first '=' splits the line, so a saver path may itself contain '='.
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "saver") {
      if (value.empty() || value[0] != '/') {
        return Parsed::Error(where + "the saver must be an absolute path");
      }
      config.saver = value;
    } else if (key == "minutes") {
      // Minutes are capped at 1440, so minutes times 60 never goes past kMaxAfterSeconds.
      minutes = ParseCount(value, kMaxAfterSeconds / 60);
      if (!minutes) {
        return Parsed::Error(where + "minutes must be a whole number from 1 to " +
                             std::to_string(kMaxAfterSeconds / 60));
      }
    } else if (key == "seconds") {
      seconds = ParseCount(value, kMaxAfterSeconds);
      if (!seconds) {
        return Parsed::Error(where + "seconds must be a whole number from 1 to " +
                             std::to_string(kMaxAfterSeconds));
      }
    } else if (key == "enabled") {
      if (value != "true" && value != "false") {
        return Parsed::Error(where + "enabled must be true or false");
      }
      config.enabled = value == "true";
    } else {
      return Parsed::Error(where + "unknown key " + key);
    }
  }
  if (config.saver.empty()) {
    return Parsed::Error("no saver= line");
  }
  // seconds= wins over minutes= in any order of lines. For example, "minutes=5" with "seconds=90"
  // gives 90, and "minutes=10" alone gives 600. With neither, the default stays.
  if (seconds) {
    config.after_seconds = *seconds;
  } else if (minutes) {
    config.after_seconds = *minutes * 60;
  }
  return config;
}

std::string FormatIdleConfig(const IdleConfig& config) {
  std::string text =
      "# slidesaver-idle: the saver started after this long without input\n"
      "saver=" +
      config.saver + "\n";
  // 600 is written as "minutes=10", while 90 is written as "seconds=90".
  if (config.after_seconds % 60 == 0) {
    text += "minutes=" + std::to_string(config.after_seconds / 60) + "\n";
  } else {
    text += "seconds=" + std::to_string(config.after_seconds) + "\n";
  }
  text += std::string("enabled=") + (config.enabled ? "true" : "false") + "\n";
  return text;
}

base::Result<IdleConfig> LoadIdleConfig(const std::string& path) {
  // Binary mode keeps the bytes as they are, and Trim then removes any carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Result<IdleConfig>::Error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  base::Result<IdleConfig> config = ParseIdleConfig(text.str());
  if (!config.ok()) return base::Result<IdleConfig>::Error(path + ": " + config.error());
  return config;
}

}  // namespace idle
