/*
 * Splits a command's own arguments into positionals, options that take a value and flags, and
 * parses whole numbers and WIDTHxHEIGHT sizes within set ranges. ParseArgs stops at the first
 * unusable argument and returns with only `error` to rely on.
 */
#include "saverpack/CommandLine.h"

namespace saverpack {

ParsedArgs ParseArgs(const std::vector<std::string>& args,
                     const std::set<std::string>& value_options,
                     const std::set<std::string>& flag_options) {
  ParsedArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value option takes the next argument whatever it looks like, so "-o -x" stores "-x". When
    // an option is repeated, its last value wins.
    if (value_options.count(arg)) {
      if (i + 1 >= args.size()) {
        parsed.error = arg + " needs a value";
        return parsed;
      }
      parsed.values[arg] = args[++i];
    } else if (flag_options.count(arg)) {
      parsed.flags.insert(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      parsed.error = "unknown option " + arg;
      return parsed;
    } else {
      parsed.positional.push_back(arg);
    }
  }
  return parsed;
}

}  // namespace saverpack

namespace saverpack {

std::optional<int> ParseWholeNumber(const std::string& text) {
  try {
    size_t used = 0;
    const long value = std::stol(text, &used);
    // `used` catches trailing text: for "12x", stol reads 2 of 3 characters and the number is
    // refused. The bound also keeps the cast to int in range.
    if (used != text.size() || value < -1000000000L || value > 1000000000L) return std::nullopt;
    return static_cast<int>(value);
  } catch (...) {
    return std::nullopt;
  }
}

bool ParseSize(const std::string& text, int max_side, int& w, int& h) {
  // Splits at the first x or X, so "640x480" gives 640 and 480. An empty side such as "640x" fails
  // because stol throws.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto pw = ParseWholeNumber(text.substr(0, x));
  const auto ph = ParseWholeNumber(text.substr(x + 1));
  if (!pw || !ph || *pw < 1 || *ph < 1 || *pw > max_side || *ph > max_side) return false;
  w = *pw;
  h = *ph;
  return true;
}

}  // namespace saverpack
