#pragma once

#include <stdexcept>

namespace app {

// Creating the main window failed because no Flash player can be created; the entry then
// tries to register one from the package and creates the window once more.
class FlashControlNotRegistered : public std::runtime_error {
 public:
  FlashControlNotRegistered() : std::runtime_error("Flash control class not registered") {}
};

}  // namespace app
