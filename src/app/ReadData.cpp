// Reading the package at start-up: the file, the translation table, the user's settings
// over the package defaults, and the in-memory changes a presentation makes.
#include <QFile>
#include <cstdio>

#include "app/TSSWindow.h"
#include "config/CfgBox.h"
#include "display/DisplayWidget.h"
#include "gfx/Color.h"
#include "package/PackageText.h"
#include "package/Settings.h"
#include "package/Translation.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageText.h"
#include "platform/Registry.h"
#include "platform/Trace.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/PresentationSettings.h"

namespace app {
namespace {

std::string PathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool TSSWindow::ReadData(bool config_only) {
  const std::string path = PathOf(start_.package_path);
  const auto form = config_only ? package::ReadForm::ConfigOnly : package::ReadForm::Full;
  auto result = package::PackageFile::Open(path, form);
  if (!result.ok()) {
    // The reader takes the tables in the same pass as the strings; when only the tables are
    // damaged, the message may already carry the saver's title.
    bool title_known = false;
    if (!config_only) {
      auto head = package::PackageFile::Open(path, package::ReadForm::ConfigOnly);
      package::SaverSettings probe;
      if (head.ok()) {
        probe = package::DefaultSettings(head->trailer, head->strings);
        title_known =
            package::ReadSettings(platform::UserRegistry(), head->strings.Title, &probe).ok();
        if (title_known) package_.strings.Title = head->strings.Title;
      }
    }
    ShowDamagedPackageMessage(title_known, path + ": " + result.error());
    return false;
  }
  package::PackageFile data = std::move(result.value());
  platform::Trace(QStringLiteral("package read"));
  // A damaged record costs only its own slide, mask or sound; the rest of the show plays.
  for (const std::string& problem : data.unusable_files) {
    std::fprintf(stderr, "slidesaver: %s: %s, skipped\n", path.c_str(), problem.c_str());
  }

  package::LoadTranslation(package::PackageTextToUtf8(data.strings.Translation),
                           package::kTranslationSection);
  CfgBox->RenameFormControls();

  package::SaverSettings settings = package::DefaultSettings(data.trailer, data.strings);
  // The configuration box opens over a value of the wrong type, showing the package's value,
  // and writes the right type back when it closes: the user can mend the settings there.
  std::vector<std::string> wrong_types;
  if (const base::Status read =
          package::ReadSettings(platform::UserRegistry(), data.strings.Title, &settings,
                                config_only ? &wrong_types : nullptr);
      !read.ok()) {
    ShowDamagedPackageMessage(false, read.error());
    return false;
  }
  for (const std::string& name : wrong_types) {
    std::fprintf(stderr,
                 "slidesaver: the setting \"%s\" in %s has the wrong type; the package's value "
                 "is shown and is saved with the right type when the box closes\n",
                 name.c_str(),
                 platform::RegistryFilePath(platform::RegistryHive::kCurrentUser).c_str());
  }
  package::ApplySettings(settings, &data.trailer, &data.strings);

  // The title names the main window only: as the application's display name it would be
  // added to every other window's title ("About — TITLE").
  setWindowTitle(package::PackageText(data.strings.Title));

  if (run_mode_.PresentationMode) {
    slideshow::ApplyPresentationOverrides(settings);
    package::ApplySettings(settings, &data.trailer, &data.strings);
  }
  package_ = std::move(data);
  settings_ = settings;
  ExitLink = package_.strings.ExitLink;  // F1 may replace it in memory
  if (config_only) return true;
  if (const base::Status built = BuildBackdrop(); !built.ok()) {
    ShowDamagedPackageMessage(true, path + ": " + built.error());
    return false;
  }
  platform::Trace(QStringLiteral("backdrop built"));
  return true;
}

base::Status TSSWindow::BuildBackdrop() {
  const package::PackageTrailer& t = package_.trailer;
  slideshow::BackdropSources sources;
  sources.Package = &package_;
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
  const base::Status built = slideshow::BuildBackdrop(
      backdrop_, slideshow::BackdropSettingsFromTrailer(t), sources, w, h,
      [this](int n) { return Random(n); }, &slideshow::LoadFullPicture);
  if (!built.ok()) return built;
  // The window shows the first colour where nothing else is drawn.
  Image32->SetBackground(QColor::fromRgba(gfx::ColorToPixel(backdrop_.WindowColor)));
  return base::Status::Ok();
}

}  // namespace app
