#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// What a command-line tool did when run to its end.
struct ToolRun {
  bool finished = false;  // started and ended on its own within the time given
  int exit_code = -1;
  QByteArray output;  // standard output and error, merged
  QString error;      // why it did not finish
  bool Succeeded() const { return finished && exit_code == 0; }
};

// Runs `program` (looked up in PATH) with `args`, no shell, to its end, at most timeout_ms.
// Started with posix_spawn rather than QProcess: after Qt's vfork-style start,
// ThreadSanitizer no longer sees the starting thread's locks (the child shares that
// thread's sanitizer state until it execs), which blinds it for the rest of a window test.
inline ToolRun RunTool(const QString& program, const QStringList& args, int timeout_ms) {
  ToolRun run;
  QTemporaryFile output;
  if (!output.open()) {
    run.error = QStringLiteral("no file for the output of ") + program;
    return run;
  }
  std::vector<std::string> words{program.toStdString()};
  for (const QString& arg : args) words.push_back(arg.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output.handle(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.handle(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.error =
        program + QStringLiteral(" did not start: ") + QString::fromLocal8Bit(strerror(spawned));
    return run;
  }
  // Waits on the process's descriptor, so the time limit needs no polling.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{pidfd, POLLIN, 0};
  const bool in_time = pidfd < 0 || poll(&ended, 1, timeout_ms) == 1;
  if (pidfd >= 0) close(pidfd);
  if (!in_time) {
    kill(pid, SIGKILL);
    run.error = program + QStringLiteral(" did not end within %1 ms").arg(timeout_ms);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.finished = in_time && WIFEXITED(status);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (in_time && !WIFEXITED(status))
    run.error = program + QStringLiteral(" was killed by a signal");
  QFile written(output.fileName());
  if (written.open(QIODevice::ReadOnly)) run.output = written.readAll();
  return run;
}

}  // namespace testsupport
