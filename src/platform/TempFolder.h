#pragma once

#include <string>

namespace platform {

// The folder for the run's temporary files, ending with "/". Computed anew on every call.
// With GetWindowsVersion() at -1 this is always GetSystemTempPath().
std::string GetTempFolder();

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
