#pragma once

#include <string>

namespace config {

// The author's web address as the Website button stores and opens it: an address that
// does not begin with a web or mail scheme gets "http://" in front; the address's own
// letters are kept. Blanks before it do not count, and a web scheme counts however many
// slashes (or backslashes) follow it, as in a browser, so no second "http://" is added to
// "http:/host" or " http://host".
std::string WithWebScheme(const std::string& address);

}  // namespace config
