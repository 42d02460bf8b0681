#pragma once

#include <QTemporaryDir>
#include <string>

#include "package/format/PackageWriter.h"

namespace app::testing {

// The built run-time, to which test packages are appended.
inline std::string RuntimePath() { return std::string(SLIDESAVER_BINARY_DIR) + "/src/slidesaver"; }

// A small valid package: two plain BMP slides and default settings.
package::PackageDescription TwoSlidePackage();

// Writes the run-time plus `description` to dir/name and returns the path.
std::string WriteTestSaver(const QTemporaryDir& dir, const std::string& name,
                           const package::PackageDescription& description);

}  // namespace app::testing
