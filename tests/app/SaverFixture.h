#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/TSSWindow.h"

#include "package/format/PackageWriter.h"
#include "support/EnvGuard.h"

namespace app::testing {

// A small valid package: two plain BMP slides and default settings.
package::PackageDescription TwoSlidePackage();

// A test of the main window: settings and temporary files in a folder of its own. Each
// window has its own run-mode flags and transition engine, which end with it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A window started as the saver file `saver` with the command line `args`.
  static std::unique_ptr<TSSWindow> Start(const std::string& saver, QStringList args);
  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
};

}  // namespace app::testing
