// Reading the package at start-up: the file, the translation table, the user's settings
// over the package defaults, and the in-memory changes a presentation makes.
#include <QFile>
#include <QGuiApplication>

#include "app/RunModeFlags.h"
#include "app/TSSWindow.h"
#include "package/Settings.h"
#include "package/Translation.h"
#include "package/format/PackageReader.h"

namespace app {
namespace {

std::string PathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool TSSWindow::ReadData(bool config_only) {
  const std::string path = PathOf(start_.executable_path);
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

  package::LoadTranslation(data.strings.Translation, package::kTranslationSection);

  package::SaverSettings settings = package::DefaultSettings(data.trailer, data.strings);
  if (!package::ReadSettings(data.strings.Title, &settings).ok()) {
    ShowDamagedPackageMessage(false);
    return false;
  }
  package::ApplySettings(settings, &data.trailer, &data.strings);

  const QString title = QString::fromStdString(data.strings.Title);
  QGuiApplication::setApplicationDisplayName(title);
  setWindowTitle(title);

  if (Flags().PresentationMode) {
    // A presentation ends only with Esc.
    settings.ExitMouseMove = settings.ExitMouseButton = settings.ExitKeyboard = false;
    settings.ExitESC = true;
    package::ApplySettings(settings, &data.trailer, &data.strings);
  }
  package_ = std::move(data);
  settings_ = settings;
  return true;
}

}  // namespace app
