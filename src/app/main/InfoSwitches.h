#pragma once

// `--help` and `--version`: answered before anything else, so they need no window, no
// display and no package.

#include <optional>
#include <ostream>

namespace app {

// When the command line holds --help or --version, writes the answer to `out` and gives
// the exit status (0); otherwise nothing.
std::optional<int> AnswerInfoSwitches(int argc, const char* const* argv, std::ostream& out);

}  // namespace app
