#pragma once

#include <QString>

namespace extras {

// Opens the saver's exit link when a slideshow run ends. With a version code of 5 or more
// the browser is waited for, so shutdown goes on only after it was closed; with any other
// code (here always -1) the link is handed to the desktop's opener and not waited for.
// An empty link opens nothing. Returns whether an opener was started.
bool OpenExitLink(const QString& link, int windows_version);

// Starts the web browser on `address` and waits until it has ended.
bool OpenLinkInBrowser(const QString& address);

}  // namespace extras
