/*
 * Runs an external program directly with its own arguments, standard input and standard error tied
 * to the null device. It collects the program's standard output and an exit code, with -1 standing
 * for a timeout or an abnormal exit.
 */
#include "platform/ToolProcess.h"

#include <QProcess>

namespace platform {

std::optional<ToolResult> RunTool(const QString& program, const QStringList& arguments,
                                  int timeout_ms) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  // The timeout applies to starting and to finishing separately, so a tool can take up to twice
  // timeout_ms.
  if (!process.waitForStarted(timeout_ms)) return std::nullopt;
  ToolResult result;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(1000);
    result.exit_code = -1;
    result.output = process.readAllStandardOutput();
    return result;
  }
  result.output = process.readAllStandardOutput();
  result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

}  // namespace platform
