#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the package switches ask for; they come before the usual run-mode dispatch.
struct PackageArguments {
  QString package_file;       // "--package FILE": play the package at FILE's end; empty: own
  bool presentation = false;  // "--presentation": run as a presentation
  QString error;              // set when the switches are unusable
};

// Takes "--package FILE" (or "--package=FILE") and "--presentation" out of `args` (without
// the program name), wherever they stand, and leaves the rest for the run-mode dispatch.
PackageArguments TakePackageArguments(QStringList* args);

}  // namespace app
