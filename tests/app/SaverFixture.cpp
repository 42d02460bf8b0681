/*
 * Shared app test helpers: a package of one red slide then one blue slide with the trailer's
 * default Seconds, and a TSSWindow opened on a saver path with the given arguments.
 */
#include "SaverFixture.h"

#include <gtest/gtest.h>

#include "support/Saver.h"

namespace app::testing {

package::PackageDescription TwoSlidePackage() {
  return testsupport::SlidesPackage({testsupport::Plain(Qt::red), testsupport::Plain(Qt::blue)},
                                    package::PackageTrailer{}.Seconds);
}

std::unique_ptr<TSSWindow> WindowTest::Start(const std::string& saver, QStringList args) {
  TSSWindow::StartInfo start;
  start.package_path = QString::fromStdString(saver);
  start.arguments = std::move(args);
  return std::make_unique<TSSWindow>(std::move(start));
}

}  // namespace app::testing
