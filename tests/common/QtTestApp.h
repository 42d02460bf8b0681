#pragma once

#include <QApplication>

namespace testsupport {

// Fonts and painters need one application object per test program; whichever test needs it
// first creates it (offscreen platform) and it lives until the program ends.
inline void EnsureQtApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "slidesaver-tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

}  // namespace testsupport
