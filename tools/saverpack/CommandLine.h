#pragma once

// A small parser for the commands' arguments: positionals and "-o VALUE"-style options.

#include <map>
#include <optional>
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

namespace saverpack {

// A whole number in -1e9..1e9 written in full ("12", not "12x"); nothing otherwise.
std::optional<int> ParseWholeNumber(const std::string& text);

// "WIDTHxHEIGHT", each 1..max_side.
bool ParseSize(const std::string& text, int max_side, int& w, int& h);

}  // namespace saverpack
