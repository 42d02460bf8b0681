#pragma once

#include <gtest/gtest.h>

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

// A test of the main window: settings and temporary files in a folder of its own, and the
// run-mode flags reset. Each window has its own transition engine, which ends with it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  QTemporaryDir dir_;
};

}  // namespace app::testing
