#include "app/FlashRegistration.h"

#include <QCoreApplication>

#include "app/Messages.h"
#include "package/format/PackageReader.h"
#include "platform/FlashControl.h"
#include "platform/MessageBox.h"

namespace app {

bool RegisterFlashControl(const QString& file_name, bool show_errors) {
  const QString file = file_name.isEmpty() ? QCoreApplication::applicationFilePath() : file_name;
  auto package = package::ReadPackageFile(file.toStdString(), package::ReadForm::ConfigOnly);
  if (!package.ok() || package->trailer.FlashControlSize <= 0) return false;
  // The embedded control belongs to another operating system; our own player stands in
  // for it when it is installed.
  if (!platform::FlashPlayerDir().isEmpty()) return true;
  if (show_errors) {
    platform::ShowMessage(QCoreApplication::applicationName(), kFlashRegisterFailedText,
                          platform::MessageIcon::kWarning);
  }
  return false;
}

}  // namespace app
