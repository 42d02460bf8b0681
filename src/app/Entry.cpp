#include "app/Entry.h"

#include <QApplication>
#include <QFile>
#include <memory>

#include "app/FlashRegistration.h"
#include "app/Messages.h"
#include "app/PackageArguments.h"
#include "app/StartupError.h"
#include "app/TSSWindow.h"
#include "platform/MessageBox.h"
#include "platform/RunModeHost.h"
#include "platform/TempFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/Trace.h"

namespace app {
namespace {

// A screen locker's hack: the locker owns the screen, so nobody would see or answer a box.
bool RunsAsHack(const TSSWindow::StartInfo& start) {
  return !start.IsPresentation() &&
         platform::ParseRunModeArguments(start.arguments, start.xscreensaver_window).mode ==
             platform::RunMode::kHack;
}

}  // namespace

int RunEntry(int argc, char** argv) {
  platform::Trace(QStringLiteral("start"));
  // Before anything slow: a signal during start-up waits in the handlers' pipe.
  platform::InstallTerminationHandlers();
  QApplication application(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  platform::Trace(QStringLiteral("application ready"));
  // Our files, and those of runs that ended without removing theirs, go at the end.
  platform::RunTempFolder temp_folder;

  // A signal ends the run in every state. Before the window runs, it leaves whatever waits
  // (a message box, a player starting) and start-up stops at its next step.
  TSSWindow* running = nullptr;
  platform::TerminationNotifier on_signal([&running](int signal_number) {
    platform::Trace(QStringLiteral("signal %1").arg(signal_number));
    if (running) {
      running->EndFromOutside();
    } else {
      // Leaves every event loop that runs (quit() would wait for the main one).
      QCoreApplication::exit(0);
    }
  });

  TSSWindow::StartInfo start;
  start.invoked_path = argc > 0 ? QFile::decodeName(argv[0]) : QString();
  start.arguments = QCoreApplication::arguments().mid(1);
  const PackageArguments package = TakePackageArguments(&start.arguments);
  start.own_package = package.package_file.isEmpty();
  start.package_path =
      start.own_package ? QCoreApplication::applicationFilePath() : package.package_file;
  start.presentation = package.presentation;
  start.xscreensaver_window = qEnvironmentVariable("XSCREENSAVER_WINDOW");
  if (RunsAsHack(start)) platform::SetMessageBoxesShown(false);
  if (!package.error.isEmpty()) {
    platform::ShowMessage(kApplicationTitle, package.error, platform::MessageIcon::kError);
    return kExitUsage;
  }

  std::unique_ptr<TSSWindow> window;
  try {
    try {
      window = std::make_unique<TSSWindow>(start);
    } catch (const FlashControlNotRegistered& missing) {
      RegisterFlashControl(missing.Package(), true);
      if (platform::TerminationRequested()) return kExitNoFlashPlayer;
      window = std::make_unique<TSSWindow>(start);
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
  if (platform::TerminationRequested()) {
    // Signalled during start-up: the orderly end, without ever showing the window.
    window->EndFromOutside();
    return 0;
  }

  running = window.get();
  window->show();
  return application.exec();
}

}  // namespace app
