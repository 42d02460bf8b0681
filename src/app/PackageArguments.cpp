/*
 * Scans the arguments once, pulling out the package and presentation switches and rebuilding args
 * from everything else in its original order. Errors do not stop the scan; result.error keeps the
 * last one found.
 */
#include "app/PackageArguments.h"

#include <QFileInfo>

namespace app {
namespace {

const QString kPackageSwitch = QStringLiteral("--package");
const QString kPresentationSwitch = QStringLiteral("--presentation");

}  // namespace

PackageArguments TakePackageArguments(QStringList* args) {
  PackageArguments result;
  QStringList rest;
  for (qsizetype i = 0; i < args->size(); ++i) {
    const QString& arg = args->at(i);
    QString file;
    if (arg == kPresentationSwitch) {
      result.presentation = true;
      continue;
    }
    if (arg == kPackageSwitch) {
      // A trailing --package sets the error, and nothing is taken as its file.
      if (i + 1 >= args->size()) {
        result.error = QStringLiteral("--package needs a file name");
        continue;
      }
      file = args->at(++i);
    } else if (arg.startsWith(kPackageSwitch + QLatin1Char('='))) {
      file = arg.mid(kPackageSwitch.size() + 1);
    } else {
      rest << arg;
      continue;
    }
    // "--package=" with nothing after it lands here with an empty file.
    if (file.isEmpty()) {
      result.error = QStringLiteral("--package needs a file name");
    } else if (!result.package_file.isEmpty()) {
      result.error = QStringLiteral("--package is given twice");
    } else {
      // Absolute, so that nothing later depends on the working directory.
      result.package_file = QFileInfo(file).absoluteFilePath();
    }
  }
  *args = rest;
  return result;
}

}  // namespace app
