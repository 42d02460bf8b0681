#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<int> g_caught{0};

// Async-signal-safe only: an atomic, write, signal, raise.
void OnTerminationSignal(int signal_number) {
  if (g_caught.fetch_add(1) > 0) {
    // The orderly end is already under way and someone insists: end now. The signal is
    // blocked inside its own handler, so the raised one acts as soon as this returns.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

bool InstallTerminationHandlers() {
  if (g_pipe[0] >= 0) return true;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Block the other two while one is handled, so that "second signal" is well defined.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  bool ok = true;
  for (int s : kSignals) ok = ::sigaction(s, &action, nullptr) == 0 && ok;
  return ok;
}

bool TerminationRequested() { return g_caught.load() > 0; }

TerminationNotifier::TerminationNotifier(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
  if (g_pipe[0] < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { ReadSignals(); });
}

TerminationNotifier::~TerminationNotifier() = default;

void TerminationNotifier::ReadSignals() {
  char byte = 0;
  while (::read(g_pipe[0], &byte, 1) == 1) {
    if (on_signal_) on_signal_(static_cast<unsigned char>(byte));
  }
}

}  // namespace platform
