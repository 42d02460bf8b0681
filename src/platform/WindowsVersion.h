#pragma once

namespace platform {

// Version codes of the original platform: 0..7 name its releases, -1 anything else.
// Here it is always -1, so callers take their "older or other system" branch: the private
// temporary folder and links opened through the desktop's opener.
constexpr int GetWindowsVersion() { return -1; }

}  // namespace platform
