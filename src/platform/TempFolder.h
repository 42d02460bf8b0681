#pragma once

#include <string>

namespace platform {

// The folder for the run's temporary files, ending with "/": a folder of this run's own
// inside GetSystemTempPath() (with GetWindowsVersion() at -1, always that), because several
// savers run at once (one per screen) and each must keep its files to itself. Made on the
// first call, mode 0700, named "run-PID-XXXXXX", and locked (flock) for the process's life,
// so that the next start can tell the folders of runs that have ended, however they ended,
// and removes them. Made anew when the base folder changes or the folder has gone.
std::string GetTempFolder();

// Removes the run's folder with everything in it; a later GetTempFolder() makes a new one.
void RemoveRunTempFolder();

// The run's folder for the life of one run: made (and the folders of ended runs removed) on
// construction, removed on destruction, the orderly end of every run included.
class RunTempFolder {
 public:
  RunTempFolder() { GetTempFolder(); }
  ~RunTempFolder() { RemoveRunTempFolder(); }
  RunTempFolder(const RunTempFolder&) = delete;
  RunTempFolder& operator=(const RunTempFolder&) = delete;
};

// A private per-user folder, ending with "/": $XDG_RUNTIME_DIR/slidesaver/, else
// ${TMPDIR:-/tmp}/slidesaver-UID/. It is created with mode 0700 when missing and used only
// when it is a real directory (not a link) owned by this user and closed to everybody else,
// because a shared /tmp lets another user plant a folder or links under a predictable name.
// When both places are refused, a fresh folder from mkdtemp is used for the rest of the
// process. Empty only when no private folder can be made at all.
std::string GetSystemTempPath();

// The folder for files the desktop keeps using after the run (the wallpaper picture),
// ending with "/": ${XDG_DATA_HOME:-~/.local/share}/slidesaver/, created when missing.
std::string GetWindowsFolder();

// Checks that `path` (without trailing "/") is a directory of our own, not reached through
// a link, with no permissions for group or others. Creates it with mode 0700 when missing
// and `create` is set. Exposed for tests.
bool IsPrivateFolder(const std::string& path, bool create);

}  // namespace platform
