#include "config/WebAddress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace config {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
    return p == std::tolower(static_cast<unsigned char>(t));
  });
}

// The address without the blanks and byte-order marks before it.
std::string_view Unpadded(std::string_view address) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  for (;;) {
    if (!address.empty() && std::isspace(static_cast<unsigned char>(address.front()))) {
      address.remove_prefix(1);
    } else if (address.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      address.remove_prefix(kByteOrderMark.size());
    } else {
      return address;
    }
  }
}

}  // namespace

std::string WithWebScheme(const std::string& address) {
  // "https:" and "mailto:" count as present: prefixing them would make an address that
  // opens nothing; the slashes after a web scheme are the opener's to mend.
  static constexpr std::array<std::string_view, 3> kSchemes = {"http:", "https:", "mailto:"};
  const std::string_view unpadded = Unpadded(address);
  for (std::string_view scheme : kSchemes) {
    if (StartsWithNoCase(unpadded, scheme)) return address;
  }
  return "http://" + std::string(unpadded);
}

}  // namespace config
