/*
 * Shows the package's exit banner at most once per run. DisplayExitBanner first checks the
 * caller's created flag and the trailer's packed size. It then builds a TExitWindow with the
 * banner link and extracts the picture through a temporary file. Finally it centres the window on
 * the primary screen and runs it through the caller's runner or modally. On a platform without
 * input, the default runner returns at once.
 */
#include "extras/ExitBanner.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <memory>

#include "extras/TExitWindow.h"
#include "gfx/WholePictureReader.h"
#include "package/ExtractedPicture.h"
#include "package/ItemLabel.h"
#include "package/PackageText.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"

namespace extras {
namespace {

bool NobodyCanClick() {
  const QString name = QGuiApplication::platformName();
  // The offscreen and minimal platforms have no user to close the window, so exec would block
  // forever there.
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void RunModal(TExitWindow& window) {
  if (NobodyCanClick()) return;
  window.exec();
}

// The picture, or a null image when any step fails; the temporary file is gone either way.
QImage ExtractBannerPicture(const ExitBannerSource& source) {
  const package::PackageFile& data = *source.package;
  const package::EmbeddedRange range =
      package::SectionRange(data, package::EmbeddedKind::ExitBanner);
  // A picture its reader could not finish shows no banner at all.
  base::Result<QImage> picture = package::ReadExtractedPicture(
      data, range,
      package::TempFilePath(platform::GetTempFolder(), package::kExitBannerTag,
                            data.trailer.ExitBannerExt),
      gfx::ReadWholePictureFile);
  // On failure, the skip is reported under the range's label with the reader's error. The null
  // image returned then makes SetBanner fail.
  if (picture.ok()) return std::move(picture.value());
  platform::ReportSkipped(package::ItemLabel(range), "not shown", picture.error());
  return {};
}

}  // namespace

ExitBannerOutcome DisplayExitBanner(const ExitBannerSource& source, bool& created,
                                    const ExitBannerRunner& run) {
  if (created) return ExitBannerOutcome::kAlreadyShown;
  if (!source.package || source.package->trailer.ExitBannerPackedSize <= 0) {
    return ExitBannerOutcome::kNone;
  }
  // The flag is set before any failure can occur. A missing screen or unreadable picture therefore
  // still uses up the run's one banner, and later calls return kAlreadyShown.
  created = true;
  auto window =
      std::make_unique<TExitWindow>(package::PackageText(source.package->strings.ExitBannerLink));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, the call fails before any picture is extracted.
  if (!screen) return ExitBannerOutcome::kFailed;
  if (!window->SetBanner(ExtractBannerPicture(source), screen->geometry())) {
    return ExitBannerOutcome::kFailed;
  }
  if (run) {
    run(*window);
  } else {
    RunModal(*window);
  }
  return ExitBannerOutcome::kShown;
}

}  // namespace extras
