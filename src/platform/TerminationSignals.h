#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP end the program in order: the handler only writes the signal's
// number into a pipe, and the main loop reads it and calls the program's own shutdown. A
// second signal, arriving while that shutdown runs, ends the process at once with the
// signal's default action (no core file for these three).
//
// Installs the handlers; call once, early in main, before anything that takes long. The
// signals caught before a TerminationNotifier exists wait in the pipe. False when the pipe
// or a handler cannot be set up.
bool InstallTerminationHandlers();

// True once one of the signals has arrived: the run is ending, start-up included, and waits
// for nobody (no message box is shown any more).
bool TerminationRequested();

// Delivers the caught signals to `on_signal` on the thread that created it (the main
// thread), from its event loop. One per program.
class TerminationNotifier : public QObject {
 public:
  explicit TerminationNotifier(std::function<void(int signal)> on_signal);
  ~TerminationNotifier() override;

 private:
  void ReadSignals();

  std::function<void(int)> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
