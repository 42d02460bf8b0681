#pragma once

#include <stdexcept>
#include <utility>

#include "package/PackageFile.h"

namespace app {

// Creating the main window failed because no Flash player can be created; the entry then
// tries to register one from the package that asked for it and creates the window once
// more.
class FlashControlNotRegistered : public std::runtime_error {
 public:
  explicit FlashControlNotRegistered(package::PackageFile package)
      : std::runtime_error("Flash control class not registered"), package_(std::move(package)) {}
  const package::PackageFile& Package() const { return package_; }

 private:
  package::PackageFile package_;
};

}  // namespace app
