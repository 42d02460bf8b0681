#pragma once

// What every command that writes files needs so that it never destroys its own inputs and
// never writes through a link someone left at an output name.

#include <string>
#include <string_view>
#include <vector>

#include "package/format/Result.h"

namespace saverpack {

// The first of `inputs` that is the same file as `output` (same device and inode, links and
// "..", "." resolved by the system), or empty. An output that does not exist yet is no input.
std::string InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs);

// The same check as a status: an error naming the input that `output` would replace.
[[nodiscard]] package::Status RefuseOutputOverInput(const std::string& output,
                                                    const std::vector<std::string>& inputs);

// Writes `bytes` as the file `path`: to a new file of a unique name beside it (created
// exclusively, so nothing already in the folder is opened) that is then renamed over `path`.
// A link at `path` is replaced, never followed; on failure nothing is left behind and an
// older file of that name stays as it was.
[[nodiscard]] package::Status WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace saverpack
