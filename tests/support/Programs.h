#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

// The built package tool.
inline const char* const kSaverpack = SLIDESAVER_BINARY_DIR "/tools/saverpack/saverpack";

// How a program run by a test ended and what it wrote.
struct ToolRun {
  int code = -1;  // the exit code; -1 when it crashed or did not end in time
  std::string out;
  std::string err;
};

// Runs `program` to its end in `env`; one that is still running after `timeout_ms` is
// killed.
inline ToolRun RunProgram(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          int timeout_ms = 120000) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  ToolRun run;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

}  // namespace testsupport
