// saverpack install-idle FILE.scr [--after MINUTES]
// saverpack install-idle --off
//
// Makes a saver the screen saver of desktops without xscreensaver (Wayland sessions, X11
// without a locker): copies it where install-hack does, writes slidesaver-idle's settings
// ($XDG_CONFIG_HOME/slidesaver/idle.conf) and an autostart entry that starts the watcher
// with the session. A running watcher picks the new settings up at once.

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>

#include "base/AtomicFile.h"
#include "idle/IdleConfig.h"
#include "package/format/PackageReader.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/HackFiles.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {
namespace {

// Prefix for every failure message of this command.
constexpr std::string_view kCommand = "install-idle";

namespace fs = std::filesystem;

constexpr const char* kWatcherName = "slidesaver-idle";

// A variable set to the empty string counts as unset, so the fallback is used.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// The watcher beside the tool (installed), in the build tree's tools/idle/, else on PATH.
std::string FindWatcher(const std::string& tool_path) {
  // Candidates are checked in order: the tool's own folder, then ../idle next to it. The first
  // executable match is returned in weakly canonical form, so the ".." does not appear in it.
  const fs::path dir = fs::path(tool_path).parent_path();
  for (const fs::path& candidate : {dir / kWatcherName, dir / ".." / "idle" / kWatcherName}) {
    if (::access(candidate.c_str(), X_OK) == 0) return fs::weakly_canonical(candidate).string();
  }
  // Empty PATH entries are skipped rather than read as the current folder. The first executable
  // found is returned as written, and an empty string means nothing was found.
  std::istringstream path(EnvOr("PATH", ""));
  for (std::string entry; std::getline(path, entry, ':');) {
    const fs::path candidate = fs::path(entry) / kWatcherName;
    if (!entry.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// One argument of a desktop entry's Exec line, quoted as the entry format asks.
std::string ExecArgument(const std::string& text) {
  // Traced example: for a path containing x$y%z, the $ gains two backslashes and % is doubled,
  // giving x\\$y%%z inside quotes. A single backslash becomes four.
  std::string quoted = "\"";
  for (char c : text) {
    // Quoting escapes these with a backslash, and the entry's string encoding doubles
    // every backslash.
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int RunInstallIdle(int argc, char** argv) {
  const ParsedArgs args =
      ParseArgs(CommandArgs(argc, argv), {"--after", "--after-seconds"}, {"--off"});
  const bool off = args.flags.count("--off") > 0;
  // With --off, no FILE and no valued options may be given. Otherwise exactly one FILE is
  // required.
  if (!args.error.empty() || args.positional.size() != (off ? 0u : 1u) ||
      (off && !args.values.empty())) {
    return Fail(kCommand,
                (args.error.empty() ? "expected FILE.scr [--after MINUTES], or --off" : args.error),
                kExitUsage);
  }
  // An empty path means there is nowhere to keep settings, so the command stops before touching
  // anything.
  const std::string config_path = idle::IdleConfigPath();
  if (config_path.empty()) return Fail(kCommand, "neither XDG_CONFIG_HOME nor HOME is set");

  if (off) {
    // Turning off loads the existing settings and changes only enabled, so the saver and delay
    // stay for a later install.
    base::Result<idle::IdleConfig> config = idle::LoadIdleConfig(config_path);
    if (!config.ok()) return Fail(kCommand, config.error());
    config->enabled = false;
    if (const base::Status written =
            base::WriteFileAtomically(config_path, idle::FormatIdleConfig(config.value()), 0644);
        !written.ok()) {
      return Fail(kCommand, written.error());
    }
    std::cout << "turned off in " << config_path << "\n";
    return 0;
  }

  // Starts from default settings, which the options below may override. Each tuple gives the
  // option, the seconds per unit and the largest count allowed. --after-seconds is handled second,
  // so if both options are given it wins. For example, --after 5 gives after_seconds 300.
  idle::IdleConfig config;
  for (const auto& [option, unit, max] :
       {std::tuple{"--after", 60, idle::kMaxAfterSeconds / 60},
        std::tuple{"--after-seconds", 1, idle::kMaxAfterSeconds}}) {
    const auto value = args.values.find(option);
    if (value == args.values.end()) continue;
    char* end = nullptr;
    const long count = std::strtol(value->second.c_str(), &end, 10);
    // An empty value, trailing characters (as in "5m", where end points at m) or a count outside
    // 1..max are rejected as usage errors.
    if (value->second.empty() || *end || count < 1 || count > max) {
      return Fail(kCommand,
                  std::string(option) + " takes a whole number from 1 to " + std::to_string(max),
                  kExitUsage);
    }
    config.after_seconds = static_cast<int>(count) * unit;
  }

  const fs::path saver = args.positional[0];
  const base::Result<package::PackageData> package = ReadSaverToInstall(saver);
  if (!package.ok()) return Fail(kCommand, package.error());

  // The copy goes where install-hack puts it.
  const base::Result<fs::path> hack_folder = HackFolder();
  if (!hack_folder.ok()) return Fail(kCommand, hack_folder.error());
  const fs::path& hack_dir = hack_folder.value();
  // The settings file sits in a folder inside the config home, so going up twice reaches the
  // config home. The autostart folder is placed beside that settings folder.
  const fs::path config_home = fs::path(config_path).parent_path().parent_path();
  const fs::path autostart_dir = config_home / "autostart";
  std::error_code ec;
  // All three folders are created before any file is written.
  for (const fs::path& dir : {hack_dir, fs::path(config_path).parent_path(), autostart_dir}) {
    fs::create_directories(dir, ec);
    if (ec) return Fail(kCommand, "cannot create " + dir.string() + ": " + ec.message());
  }

  const fs::path copy = hack_dir / SafeFileName(saver.filename().string());
  const std::optional<std::string> saver_bytes = ReadText(saver);
  if (!saver_bytes) return Fail(kCommand, "cannot read " + saver.string());
  // Written with mode 0755 so the copy can be run.
  if (const base::Status written = base::WriteFileAtomically(copy.string(), *saver_bytes, 0755);
      !written.ok()) {
    return Fail(kCommand, written.error());
  }

  // The settings name the copy in the hack folder, not the file given on the command line, and
  // they are written only after the copy succeeded.
  config.saver = copy.string();
  if (const base::Status written =
          base::WriteFileAtomically(config_path, idle::FormatIdleConfig(config), 0644);
      !written.ok()) {
    return Fail(kCommand, written.error());
  }

  const std::string watcher = FindWatcher(OwnExecutablePath(argv[0]));
  const fs::path entry = autostart_dir / "slidesaver-idle.desktop";
  // A missing watcher is only a warning. The copy and the settings stay written, and the command
  // still succeeds.
  if (watcher.empty()) {
    std::cerr << "saverpack install-idle: " << kWatcherName
              << " was not found beside saverpack or on PATH; no autostart entry written\n";
  } else {
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Slideshow screen saver\n"
        "Comment=Starts the chosen slideshow saver when the desktop is idle\n"
        "Exec=" +
        ExecArgument(watcher) +
        "\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n";
    if (const base::Status written = base::WriteFileAtomically(entry.string(), text, 0644);
        !written.ok()) {
      return Fail(kCommand, written.error());
    }
  }

  // Delay shown as whole minutes plus any leftover seconds. For example, 90 s prints "1 min 30 s"
  // and 45 s prints "0 min 45 s".
  std::cout << "installed " << copy.string() << "\n"
            << "it starts after " << config.after_seconds / 60 << " min"
            << (config.after_seconds % 60 ? " " + std::to_string(config.after_seconds % 60) + " s"
                                          : std::string())
            << " without input (settings: " << config_path << ")\n";
  if (!watcher.empty()) {
    std::cout << "the watcher starts with your next session (" << entry.string() << ");\n"
              << "to start it now: " << watcher << " &\n";
  }
  return 0;
}

}  // namespace saverpack
