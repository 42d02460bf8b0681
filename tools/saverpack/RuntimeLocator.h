#pragma once

// Finds the run-time executable that `saverpack build` copies when no --runtime is given.

#include <string>
#include <vector>

#include "base/Result.h"

namespace saverpack {

// Places the run-time can be relative to the tool: installed side by side, or in a build tree
// (tools/saverpack/saverpack beside src/slidesaver).
std::vector<std::string> RuntimeCandidates(const std::string& tool_path);

// The first candidate that is a regular executable file, or an error listing where it looked.
[[nodiscard]] base::Result<std::string> FindRuntime(const std::string& tool_path);

// The running tool's own file.
std::string OwnExecutablePath(const char* argv0);

// A bare run-time: a regular file that does not already end with a package.
[[nodiscard]] base::Status CheckRuntime(const std::string& path);

// The run-time a command copies: `given` (its --runtime, may be empty) or the one found
// beside the tool; checked by CheckRuntime and never the output file itself.
[[nodiscard]] base::Result<std::string> ChooseRuntime(const std::string& given, const char* argv0,
                                                      const std::string& output);

}  // namespace saverpack
