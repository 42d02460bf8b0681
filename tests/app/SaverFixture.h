#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <string>

#include "app/TSSWindow.h"
#include "package/format/PackageWriter.h"
#include "support/UserDirsTest.h"

namespace app::testing {

// A small valid package: two plain BMP slides and default settings.
package::PackageDescription TwoSlidePackage();

// A test of the main window: settings and temporary files in a folder of its own. Each
// window has its own run-mode flags and transition engine, which end with it.
class WindowTest : public testsupport::UserDirsTest {
 protected:
  // A window started as the saver file `saver` with the command line `args`.
  static std::unique_ptr<TSSWindow> Start(const std::string& saver, QStringList args);
};

}  // namespace app::testing
