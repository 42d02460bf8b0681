#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct ToolResult {
  int exit_code = 0;
  QByteArray output;  // standard output; standard error is discarded
};

// Runs a desktop tool (gsettings, xfconf-query, ...) with an argument list, never through a
// shell, and waits up to `timeout_ms` for it. nullopt when the program does not exist or
// cannot be started; a tool that does not end in time is killed and counts as failed
// (exit code -1), so a hung settings daemon cannot freeze the saver.
std::optional<ToolResult> RunTool(const QString& program, const QStringList& arguments,
                                  int timeout_ms = 10000);

}  // namespace platform
