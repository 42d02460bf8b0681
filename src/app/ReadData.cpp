// Reading the package at start-up: the file, the translation table, the user's settings
// over the package defaults, and the in-memory changes a presentation makes.
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "app/RunModeFlags.h"
#include "app/TSSWindow.h"
#include "config/CfgBox.h"
#include "gfx/Color.h"
#include "gfx/DisplayWidget.h"
#include "package/PackageText.h"
#include "package/Settings.h"
#include "package/Translation.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageText.h"
#include "platform/Trace.h"
#include "slideshow/PictureLoader.h"

namespace app {
namespace {

std::string PathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool TSSWindow::ReadData(bool config_only) {
  const std::string path = PathOf(start_.PackageFile());
  const auto form = config_only ? package::ReadForm::ConfigOnly : package::ReadForm::Full;
  auto result = package::ReadPackageFile(path, form);
  if (!result.ok()) {
    // The reader takes the tables in the same pass as the strings; when only the tables are
    // damaged, the message may already carry the saver's title.
    bool title_known = false;
    if (!config_only) {
      auto head = package::ReadPackageFile(path, package::ReadForm::ConfigOnly);
      package::SaverSettings probe;
      if (head.ok()) {
        probe = package::DefaultSettings(head->trailer, head->strings);
        title_known = package::ReadSettings(head->strings.Title, &probe).ok();
        if (title_known) package_.strings.Title = head->strings.Title;
      }
    }
    ShowDamagedPackageMessage(title_known);
    return false;
  }
  package::PackageData data = std::move(result.value());
  platform::Trace(QStringLiteral("package read"));
  // A damaged record costs only its own slide, mask or sound; the rest of the show plays.
  for (const std::string& problem : data.unusable_files) {
    std::fprintf(stderr, "slidesaver: %s: %s, skipped\n", path.c_str(), problem.c_str());
  }

  package::LoadTranslation(package::PackageTextToUtf8(data.strings.Translation),
                           package::kTranslationSection);
  CfgBox->RenameFormControls();

  package::SaverSettings settings = package::DefaultSettings(data.trailer, data.strings);
  if (!package::ReadSettings(data.strings.Title, &settings).ok()) {
    ShowDamagedPackageMessage(false);
    return false;
  }
  package::ApplySettings(settings, &data.trailer, &data.strings);

  const QString title = package::PackageText(data.strings.Title);
  // Not the application's display name: the desktop would add that to every window's
  // title ("My Playlist — Title").
  setWindowTitle(title);

  if (Flags().PresentationMode) {
    // A presentation ends only with Esc.
    settings.ExitMouseMove = settings.ExitMouseButton = settings.ExitKeyboard = false;
    settings.ExitESC = true;
    package::ApplySettings(settings, &data.trailer, &data.strings);
  }
  package_ = std::move(data);
  settings_ = settings;
  ExitLink = package_.strings.ExitLink;  // F1 may replace it in memory
  if (!config_only && !BuildBackdrop()) {
    ShowDamagedPackageMessage(true);
    return false;
  }
  if (!config_only) platform::Trace(QStringLiteral("backdrop built"));
  return true;
}

bool TSSWindow::BuildBackdrop() {
  const package::PackageTrailer& t = package_.trailer;
  slideshow::BackdropSources sources;
  sources.ExePath = PathOf(start_.PackageFile());
  // Any stored size but 0 means a background picture; a damaged one fails the start.
  if (t.BackgroundPackedSize != 0) {
    sources.Background = package::SectionRange(package_, package::EmbeddedKind::Background);
  }
  if (t.LogoPackedSize > 0) {
    sources.Logo = package::SectionRange(package_, package::EmbeddedKind::Logo);
  }
  sources.LogoTransparentColor = t.LogoTransparentColor;
  sources.Placement = slideshow::LogoPlacement{t.LogoAnchor, t.LogoX, t.LogoY};
  const int w = Image32->Bitmap().Width();
  const int h = Image32->Bitmap().Height();
  std::string error;
  const bool ok = slideshow::BuildBackdrop(
      backdrop_, slideshow::BackdropSettingsFromTrailer(t), sources, w, h,
      [this](int n) { return Random(n); }, &slideshow::LoadFullPicture, &error);
  if (ok) {
    // The window shows the first colour where nothing else is drawn.
    Image32->SetBackground(QColor::fromRgba(gfx::ColorToPixel(backdrop_.WindowColor)));
  }
  return ok;
}

}  // namespace app
