#include "app/FlashRegistration.h"

#include <QCoreApplication>

#include "app/Messages.h"
#include "platform/FlashControl.h"
#include "platform/MessageBox.h"

namespace app {

bool RegisterFlashControl(const package::PackageFile& package, bool show_errors) {
  if (package.trailer.FlashControlSize <= 0) return false;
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
