#pragma once

// Every program this one runs is started here: with an argument list, never through a
// shell, so no argument can change what the command does.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct ToolResult {
  int exit_code = 0;
  QByteArray output;  // standard output; standard error is discarded
};

inline constexpr int kNoTimeLimit = -1;

// What becomes of the program's output: captured into ToolResult::output (standard error
// discarded), or written where this program writes its own (a program that starts others,
// such as the desktop's opener starting a browser, must not leave them a closed pipe).
enum class ToolOutput { kCaptured, kForwarded };

// Runs a program (gsettings, xfconf-query, the desktop's opener, ...) and waits up to
// `timeout_ms` (kNoTimeLimit: as long as it takes) for its end. nullopt when the program
// does not exist or cannot be started; one that does not end in time is killed and counts
// as failed (exit code -1), so a hung settings daemon cannot freeze the saver. A program
// ended by a signal has exit code -1 too.
std::optional<ToolResult> RunTool(const QString& program, const QStringList& arguments,
                                  int timeout_ms = 10000,
                                  ToolOutput output = ToolOutput::kCaptured);

// Starts a program that goes on on its own; nobody waits for it. False when it cannot start.
bool StartDetached(const QString& program, const QStringList& arguments);

// Opens a web or mail address with the desktop's opener (xdg-open), as one argument,
// without a shell. Only http, https and mailto are opened; an address without a scheme
// gets "http://". Returns false when the address is refused or the opener cannot start.
bool OpenAddress(const QString& address, bool wait_for_exit);

// The address OpenAddress would open, or an empty string when it refuses it.
QString NormalizeAddress(const QString& address);

}  // namespace platform
