// The extras around a run: F2 makes the shown slide the wallpaper, and the exit banner
// follows the close.
#include "app/TSSWindow.h"
#include "extras/ExitBanner.h"
#include "extras/Wallpaper.h"
#include "platform/Trace.h"
#include "slideshow/PictureLoader.h"
#include "trans/Engine.h"

namespace app {

void TSSWindow::SetCurrentImageAsWallpaper() {
  extras::WallpaperSource source;
  source.package = &package_;
  source.current_item = composer_.CurrentItem;
  source.stretch = settings_.Stretch;
  source.load_picture = &slideshow::LoadFullPicture;
  source.display = Image32;
  source.tell_desktop_in_background = true;
  const extras::WallpaperResult result = extras::SetCurrentImageAsWallpaper(source);
  if (result.outcome == extras::WallpaperOutcome::kFailed) {
    platform::Trace(
        QStringLiteral("wallpaper not set: %1").arg(QString::fromStdString(result.error)));
  }
}

void TSSWindow::ShowExitBanner() {
  // Only at the end of a slideshow run, after the exit link and the releases, and never
  // over a running effect.
  if (!released_ || exit_banner_created_ || EndsQuietly() || !run_mode_.SaverActive ||
      run_mode_.PreviewActive || package_.trailer.ExitBannerPackedSize <= 0 ||
      engine_->TransitionBusy()) {
    return;
  }
  platform::Trace(QStringLiteral("Displaying exit banner"));
  extras::DisplayExitBanner({&package_}, exit_banner_created_);
}

}  // namespace app
