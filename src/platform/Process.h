#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts `program` with `arguments` as a new process (an argument list, never a shell
// command line), waits without limit for its end and returns its exit code. When it
// cannot be started, shows the system's error text under `title` and returns -1.
// A process killed by a signal returns 128 + the signal number, as shells report it.
int ExecuteAndWait(const QString& program, const QStringList& arguments, const QString& title);

// Opens a web or mail address with the desktop's opener (xdg-open), as one argument,
// without a shell. Only http, https and mailto are opened; an address without a scheme
// gets "http://". Returns false when the address is refused or the opener cannot start.
bool OpenAddress(const QString& address, bool wait_for_exit);

// The address OpenAddress would open, or an empty string when it refuses it.
QString NormalizeAddress(const QString& address);

}  // namespace platform
