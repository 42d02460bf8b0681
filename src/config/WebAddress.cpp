#include "config/WebAddress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace config {
namespace {

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
    return p == std::tolower(static_cast<unsigned char>(t));
  });
}

}  // namespace

std::string WithWebScheme(const std::string& address) {
  // "https://" and "mailto:" count as present: prefixing them would make an address that
  // opens nothing.
  static constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "mailto:"};
  for (std::string_view scheme : kSchemes) {
    if (StartsWithNoCase(address, scheme)) return address;
  }
  return "http://" + address;
}

}  // namespace config
