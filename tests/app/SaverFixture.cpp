#include "SaverFixture.h"

#include <gtest/gtest.h>

#include "app/RunModeFlags.h"
#include "support/Application.h"
#include "support/Saver.h"
#include "trans/Engine.h"

namespace app::testing {

package::PackageDescription TwoSlidePackage() {
  return testsupport::SlidesPackage({testsupport::Plain(Qt::red), testsupport::Plain(Qt::blue)},
                                    package::PackageTrailer{}.Seconds);
}

void WindowTest::SetUp() {
  testsupport::EnsureQtApplication();
  ASSERT_TRUE(dir_.isValid());
  testsupport::UseTemporaryUserDirs(env_, dir_);
  trans::TransitionAbort = false;
  trans::TransitionNoFinalCopy = false;
  Flags() = RunModeFlags{};
}

void WindowTest::TearDown() {
  trans::WaitForTransitionEnd(10000);
  trans::TransitionAbort = false;
  trans::TransitionNoFinalCopy = false;
}

}  // namespace app::testing
