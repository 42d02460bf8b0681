#include "idle/IdleConfig.h"


#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace idle {
namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<int> ParseCount(const std::string& text, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > max) return std::nullopt;
  return value;
}

}  // namespace

std::string IdleConfigPath() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home && *config_home) return std::string(config_home) + "/slidesaver/idle.conf";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/slidesaver/idle.conf";
  return {};
}

std::optional<IdleConfig> ParseIdleConfig(const std::string& text, std::string* why) {
  IdleConfig config;
  std::optional<int> minutes, seconds;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) {
      *why = where + "expected KEY=VALUE";
      return std::nullopt;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "saver") {
      if (value.empty() || value[0] != '/') {
        *why = where + "the saver must be an absolute path";
        return std::nullopt;
      }
      config.saver = value;
    } else if (key == "minutes") {
      minutes = ParseCount(value, kMaxAfterSeconds / 60);
      if (!minutes) {
        *why = where + "minutes must be a whole number from 1 to " +
               std::to_string(kMaxAfterSeconds / 60);
        return std::nullopt;
      }
    } else if (key == "seconds") {
      seconds = ParseCount(value, kMaxAfterSeconds);
      if (!seconds) {
        *why =
            where + "seconds must be a whole number from 1 to " + std::to_string(kMaxAfterSeconds);
        return std::nullopt;
      }
    } else if (key == "enabled") {
      if (value != "true" && value != "false") {
        *why = where + "enabled must be true or false";
        return std::nullopt;
      }
      config.enabled = value == "true";
    } else {
      *why = where + "unknown key " + key;
      return std::nullopt;
    }
  }
  if (config.saver.empty()) {
    *why = "no saver= line";
    return std::nullopt;
  }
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
  if (config.after_seconds % 60 == 0) {
    text += "minutes=" + std::to_string(config.after_seconds / 60) + "\n";
  } else {
    text += "seconds=" + std::to_string(config.after_seconds) + "\n";
  }
  text += std::string("enabled=") + (config.enabled ? "true" : "false") + "\n";
  return text;
}

std::optional<IdleConfig> LoadIdleConfig(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string parse_why;
  std::optional<IdleConfig> config = ParseIdleConfig(text.str(), &parse_why);
  if (!config) *why = path + ": " + parse_why;
  return config;
}

}  // namespace idle
