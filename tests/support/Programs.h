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
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <string>
#include <vector>

namespace testsupport {

// The built package tool.
inline const char* const kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";

// How a program run by a test ended and what it wrote.
struct ToolRun {
  int code = -1;  // the exit code; -1 when it did not start, crashed or did not end in time
  std::string out;
  std::string err;
};

// Runs `program` (looked up in PATH; no shell) to its end in `env`; one that is still
// running after `timeout_ms` is killed.
// Started with posix_spawn rather than QProcess: after Qt's vfork-style start,
// ThreadSanitizer no longer sees the starting thread's locks (the child shares that
// thread's sanitizer state until it execs), which blinds it for the rest of a window test.
inline ToolRun RunProgram(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          int timeout_ms = 120000) {
  ToolRun run;
  QTemporaryFile out_file, err_file;
  if (!out_file.open() || !err_file.open()) return run;
  std::vector<std::string> words{program.toStdString()};
  for (const QString& arg : args) words.push_back(arg.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> pairs;
  for (const QString& pair : env.toStringList()) pairs.push_back(pair.toStdString());
  std::vector<char*> envp;
  for (std::string& pair : pairs) envp.push_back(pair.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_file.handle(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_file.handle(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // PATH is looked up in this process's environment, as QProcess does.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  // Waits on the process's descriptor, so the time limit needs no polling.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{pidfd, POLLIN, 0};
  int ready = 0;
  do {
    ready = pidfd < 0 ? 1 : poll(&ended, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (pidfd >= 0) close(pidfd);
  if (ready != 1) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (ready == 1 && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  QFile out(out_file.fileName()), err(err_file.fileName());
  if (out.open(QIODevice::ReadOnly)) run.out = out.readAll().toStdString();
  if (err.open(QIODevice::ReadOnly)) run.err = err.readAll().toStdString();
  return run;
}

}  // namespace testsupport
