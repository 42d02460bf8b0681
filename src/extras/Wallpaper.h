#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "base/Result.h"
#include "extras/DesktopWallpaper.h"
#include "package/PackageFile.h"
#include "package/format/Records.h"

namespace display {
class DisplayWidget;
}

namespace extras {

// The file the wallpaper is written to, in the folder the desktop keeps using after the
// run: ${XDG_DATA_HOME:-~/.local/share}/slidesaver/Screen Saver Wallpaper.bmp. Empty when
// that folder cannot be made.
std::string WallpaperFilePath();

// What making the shown slide the wallpaper needs.
struct WallpaperSource {
  const package::PackageFile* package = nullptr;  // the show's package and its file
  int current_item = -1;  // the picture slide on screen; -1 during a Flash movie or video
  int stretch = 0;        // the effective "Stretch" setting: 1 gives a stretched wallpaper
  // The program's picture loader at full size (it turns pictures the way the slides are).
  std::function<std::optional<QImage>(const std::string& path)> load_picture;
  display::DisplayWidget* display = nullptr;  // shows the notice; may be null
  ToolRunner run_tool;                        // empty: the real tools
  // The desktop's tools take a while; the show need not wait for them.
  bool tell_desktop_in_background = false;
};

enum class WallpaperOutcome { kNoPicture, kFailed, kApplied };

struct WallpaperResult {
  WallpaperOutcome outcome = WallpaperOutcome::kNoPicture;
  std::string file;   // the wallpaper file, when written
  std::string error;  // why it failed
};

// Writes the shown slide's stored picture (not the composed frame) as a bitmap file: a
// ".bmp" slide byte for byte, any other picture converted. Records it in the user's
// desktop values of our store and tells the running desktop. A step that fails ends the
// operation there, so an unreadable picture leaves the previous wallpaper as it was.
WallpaperResult SetCurrentImageAsWallpaper(const WallpaperSource& source);

// Records `path` and the style's values ("Wallpaper", "TileWallpaper", "WallpaperStyle",
// "WallpaperOriginX", "WallpaperOriginY", strings, under the user's "Control Panel\Desktop")
// and tells the running desktop, found by XDG_CURRENT_DESKTOP, with `run_tool` (empty: the
// real tools). In the background, the tools run on a thread of their own, one call after
// the other, and the function returns at once. Fails only when the values cannot be stored.
base::Status ApplyWallpaper(const std::string& path, int style, int x, int y,
                            const ToolRunner& run_tool = {}, bool in_background = false);

// Writes `picture_file` to `output` as a bitmap file, through a temporary file renamed over
// `output`, so a failure leaves an older wallpaper whole.
base::Status WriteWallpaperFile(
    const std::string& picture_file, const std::string& output,
    const std::function<std::optional<QImage>(const std::string&)>& load_picture);

}  // namespace extras
