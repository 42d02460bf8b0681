#pragma once

#include <string>

namespace config {

// The author's web address as the Website button stores and opens it: an address that
// does not begin with a web or mail scheme (letter case ignored) gets "http://" in front;
// the address's own letters are kept.
std::string WithWebScheme(const std::string& address);

}  // namespace config
