#include "app/Entry.h"

#include <QApplication>
#include <QFile>
#include <memory>

#include "app/FlashRegistration.h"
#include "app/Messages.h"
#include "app/PackageArguments.h"
#include "app/RunModeFlags.h"
#include "app/StartupError.h"
#include "app/TSSWindow.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "platform/Trace.h"

namespace app {
namespace {

std::unique_ptr<TSSWindow> CreateMainWindow(const TSSWindow::StartInfo& start) {
  Flags() = RunModeFlags{};
  return std::make_unique<TSSWindow>(start);
}

}  // namespace

int RunEntry(int argc, char** argv) {
  platform::Trace(QStringLiteral("start"));
  // Before anything slow: a signal during start-up waits in the handlers' pipe.
  platform::InstallTerminationHandlers();
  QApplication application(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  platform::Trace(QStringLiteral("application ready"));

  TSSWindow::StartInfo start;
  start.executable_path = QCoreApplication::applicationFilePath();
  start.invoked_path = argc > 0 ? QFile::decodeName(argv[0]) : QString();
  start.arguments = QCoreApplication::arguments().mid(1);
  const PackageArguments package = TakePackageArguments(&start.arguments);
  if (!package.error.isEmpty()) {
    platform::ShowMessage(kApplicationTitle, package.error, platform::MessageIcon::kError);
    return kExitUsage;
  }
  start.package_file = package.package_file;
  start.presentation = package.presentation;
  start.xscreensaver_window = qEnvironmentVariable("XSCREENSAVER_WINDOW");

  std::unique_ptr<TSSWindow> window;
  try {
    try {
      window = CreateMainWindow(start);
    } catch (const FlashControlNotRegistered&) {
      RegisterFlashControl(QString(), true);
      window = CreateMainWindow(start);
    }
  } catch (const FlashControlNotRegistered&) {
    platform::ShowMessage(kApplicationTitle, kFlashNotFoundText, platform::MessageIcon::kWarning);
    return kExitNoFlashPlayer;
  } catch (const std::exception& e) {
    // Anything else that escapes start-up: say so instead of dying without a word.
    platform::ShowMessage(kApplicationTitle, QString::fromLocal8Bit(e.what()),
                          platform::MessageIcon::kError);
    return kExitDamagedPackage;
  }
  if (window->EndRequested()) return window->ExitCode();

  platform::TerminationNotifier on_signal([&window](int signal_number) {
    platform::Trace(QStringLiteral("signal %1").arg(signal_number));
    window->EndFromOutside();
  });
  window->show();
  return application.exec();
}

}  // namespace app
