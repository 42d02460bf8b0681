#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "package/format/PackageWriter.h"
#include "support/EnvGuard.h"

namespace app::testing {

// A small valid package: two plain BMP slides and default settings.
package::PackageDescription TwoSlidePackage();

// A test of the main window: settings and temporary files in a folder of its own, the
// run-mode and transition flags reset, and a transition still running waited for at the end.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
};

}  // namespace app::testing
