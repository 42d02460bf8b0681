// slidesaver-idle: starts the chosen saver full screen after a while without input and
// ends it at the next input, on desktops where no screen locker runs our savers (Wayland
// sessions, X11 without xscreensaver). Idleness comes from the desktop's own interface.
// Started with the session; `saverpack install-idle` writes its settings.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstring>
#include <iostream>

#include "SettingsFile.h"
#include "SlidesaverVersion.h"
#include "idle/ChooseIdleSource.h"
#include "idle/IdleConfig.h"
#include "idle/IdleWatcher.h"
#include "idle/SaverProcess.h"
#include "idle/ScreenLockerCheck.h"

namespace {

int signal_pipe[2] = {-1, -1};

void OnSignal(int signal_number) {
  const char byte = static_cast<char>(signal_number);
  [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

// SIGTERM (the session ending), SIGINT and SIGHUP end the watcher in order: the saver it
// runs is ended first. Handlers, unlike a blocked mask, do not pass to the saver.
bool InstallSignalPipe() {
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    if (::sigaction(signal_number, &action, nullptr) != 0) return false;
  }
  return true;
}

void Log(const QString& text) {
  std::cerr << "slidesaver-idle: " << text.toLocal8Bit().constData() << std::endl;
}

int Usage(std::ostream& out, int code) {
  out << "usage: slidesaver-idle [--config FILE]\n"
         "       slidesaver-idle --version\n"
         "Starts the saver chosen with `saverpack install-idle` after the idle time it gives.\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QString config_path = QString::fromStdString(idle::IdleConfigPath());
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--config") && i + 1 < argc) {
      config_path = QString::fromLocal8Bit(argv[++i]);
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      return Usage(std::cout, 0);
    } else if (!std::strcmp(argv[i], "--version")) {
      std::cout << "slidesaver-idle " << kSlidesaverVersion << "\n";
      return 0;
    } else {
      return Usage(std::cerr, 2);
    }
  }
  if (config_path.isEmpty()) {
    Log("neither XDG_CONFIG_HOME nor HOME is set");
    return 1;
  }
  if (!InstallSignalPipe()) {
    Log("cannot set up signal handling");
    return 1;
  }
  QCoreApplication app(argc, argv);

  idle::IdleWatcher* watcher = nullptr;
  SettingsFile settings(
      config_path,
      [&watcher](const idle::IdleConfig& config) {
        if (watcher) watcher->Configure(config);
      },
      Log);
  const std::optional<idle::IdleConfig> config = settings.Read();
  if (!config) {
    Log(QStringLiteral("no saver chosen yet: run saverpack install-idle NAME.scr"));
    return 1;
  }

  // xscreensaver already starts our savers on this display (install-hack); two savers would
  // fight over the screen.
  QString locker_version;
  if (idle::XScreenSaverDaemonRuns(&locker_version)) {
    Log(QStringLiteral("xscreensaver %1 runs on this display and starts savers itself: choose the "
                       "saver there with saverpack install-hack, or stop xscreensaver")
            .arg(locker_version.trimmed()));
    return 1;
  }

  base::Result<std::unique_ptr<idle::IdleSource>> chosen = idle::ChooseIdleSource();
  if (!chosen.ok()) {
    Log(QString::fromStdString(chosen.error()));
    return 1;
  }
  std::unique_ptr<idle::IdleSource> source = std::move(chosen.value());
  Log(QStringLiteral("idle times from the %1").arg(source->Name()));

  int exit_code = 0;
  QObject::connect(source.get(), &idle::IdleSource::Lost, &app, [&](const QString& text) {
    Log(text);
    exit_code = 1;
    // Queued: the loop may not run yet.
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  idle::SaverProcess saver;
  idle::IdleWatcher idle_watcher(source.get(), &saver, Log);
  watcher = &idle_watcher;
  idle_watcher.Configure(*config);

  QSocketNotifier signal_reader(signal_pipe[0], QSocketNotifier::Read);
  QObject::connect(&signal_reader, &QSocketNotifier::activated, &app, [&] {
    char byte = 0;
    while (::read(signal_pipe[0], &byte, 1) == 1) {
    }
    app.quit();
  });
  app.exec();
  saver.StopAndWait();
  return exit_code;
}
