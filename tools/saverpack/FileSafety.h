#pragma once

// What every command that writes files checks first so that it never destroys its own
// inputs (base/AtomicFile.h then writes without following a link left at an output name).

#include <string>
#include <vector>

#include "base/Result.h"

namespace saverpack {

// The first of `inputs` that is the same file as `output` (same device and inode, links and
// "..", "." resolved by the system), or empty. An output that does not exist yet is no input.
std::string InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs);

// The same check as a status: an error naming the input that `output` would replace.
[[nodiscard]] base::Status RefuseOutputOverInput(const std::string& output,
                                                 const std::vector<std::string>& inputs);

}  // namespace saverpack
