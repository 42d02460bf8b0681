/*
 * Picks how to open the exit link: a version code of 5 or more waits on the browser, and any lower
 * code hands the link over without waiting.
 */
#include "extras/ExitLink.h"

#include "platform/Process.h"

namespace extras {

bool OpenLinkInBrowser(const QString& address) { return platform::OpenAddress(address, true); }

bool OpenExitLink(const QString& link, int windows_version) {
  if (link.isEmpty()) return false;
  if (windows_version >= 5) return OpenLinkInBrowser(link);
  return platform::OpenAddress(link, false);
}

}  // namespace extras
