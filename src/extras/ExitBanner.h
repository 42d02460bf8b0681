#pragma once

#include <functional>
#include <string>

#include "package/PackageFile.h"

namespace extras {

class TExitWindow;

// Where the exit banner comes from: the show's package (trailer and strings) and its file.
struct ExitBannerSource {
  const package::PackageFile* package = nullptr;
};

enum class ExitBannerOutcome {
  kAlreadyShown,  // one banner per run: this run has made its window before
  kNone,          // the package has no exit banner
  kFailed,        // the picture could not be extracted or read: nothing shown
  kShown,
};

// Shows the window modally; by default exec(), except on a platform where nobody can
// click it (offscreen), where waiting would never end.
using ExitBannerRunner = std::function<void(TExitWindow& window)>;

// Extracts the exit banner picture to the temporary folder, loads it, deletes the file
// and shows the banner centred on the primary screen until it is closed. `created` is the
// run's memory that a banner window was made (set here, never cleared). Main thread.
ExitBannerOutcome DisplayExitBanner(const ExitBannerSource& source, bool& created,
                                    const ExitBannerRunner& run = {});

}  // namespace extras
