/*
 * Decodes package bytes to UTF-8 and converts them to a QString.
 */
#include "package/PackageText.h"

#include "package/format/PackageText.h"

namespace package {

QString PackageText(std::string_view bytes) {
  return QString::fromStdString(PackageTextToUtf8(bytes));
}

}  // namespace package
