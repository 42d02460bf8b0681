#pragma once

// The files `install-hack` and `uninstall-hack` work on: the hack copies in the user's data
// folder and the screen locker's settings file, written so that it is never half written
// and never lost.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/Result.h"
#include "package/format/PackageReader.h"

namespace saverpack {

// ${XDG_DATA_HOME:-$HOME/.local/share}/slidesaver/hacks
[[nodiscard]] base::Result<std::filesystem::path> HackFolder();

// Reads the package of a saver to be installed as a screen saver; an error unless it is named
// .scr (the name picks the run mode: under another name it would not run full screen) and
// holds a package.
[[nodiscard]] base::Result<package::PackageData> ReadSaverToInstall(
    const std::filesystem::path& saver);

// The copy's file name: the saver's own, reduced to characters that need no quoting in a
// command line.
std::string SafeFileName(const std::string& name);

std::optional<std::string> ReadText(const std::filesystem::path& path);

// ~/.xscreensaver as it is now. A link (a dotfile manager's) stays a link: the file it
// points to is the one read and written.
struct LockerSettings {
  std::filesystem::path path;
  bool existed = false;
  std::string text;
  mode_t mode = 0644;
};
[[nodiscard]] base::Result<LockerSettings> LoadLockerSettings();

// Where the file is kept as it was before this tool first changed it.
std::filesystem::path SettingsBackupPath(const LockerSettings& settings);

// Replaces the file's text with `new_text`. The first time (no backup yet) the old file is
// kept at SettingsBackupPath; that backup is never replaced, so it stays the file from
// before the first change. The written file is read back; if it differs, the old text is
// put back and an error returned. `backup_made` tells whether this call made the backup.
[[nodiscard]] base::Status SaveLockerSettings(const LockerSettings& settings,
                                              const std::string& new_text, bool* backup_made);

}  // namespace saverpack
