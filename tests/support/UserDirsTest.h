#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/Application.h"
#include "support/EnvGuard.h"

namespace testsupport {

// A test with the Qt application whose settings store and run's temporary folder lie in a
// folder of its own (dir_) for as long as it runs (UseTemporaryUserDirs).
class UserDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    UseTemporaryUserDirs(env_, dir_);
  }
  QTemporaryDir dir_;
  EnvGuard env_;
};

}  // namespace testsupport
