#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace testsupport {

// Fonts, painters, widgets and timers need one application object per test program;
// whichever test needs it first creates it (offscreen platform unless the environment
// names another) and it lives until the program ends.
inline void EnsureQtApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "slidesaver-tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

// For a test program every test of which needs the application object: registered with
// ::testing::AddGlobalTestEnvironment, it is made before the first test.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureQtApplication(); }
};

}  // namespace testsupport
