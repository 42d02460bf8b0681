#pragma once

// A small parser for the commands' arguments: positionals and "-o VALUE"-style options.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace saverpack {

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options that take a value
  std::set<std::string> flags;                // options without one
  std::string error;                          // set when the arguments are unusable
};

// args: the command's own arguments (after the command name).
ParsedArgs ParseArgs(const std::vector<std::string>& args,
                     const std::set<std::string>& value_options,
                     const std::set<std::string>& flag_options);

}  // namespace saverpack
