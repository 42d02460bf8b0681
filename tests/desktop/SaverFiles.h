#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "package/format/PackageWriter.h"

namespace desktop {

inline std::string RuntimePath() { return std::string(SLIDESAVER_BINARY_DIR) + "/src/slidesaver"; }

// The picture as BMP file bytes.
std::vector<uint8_t> BmpBytes(const QImage& image);

// A package whose slides are the given pictures, shown `seconds` each without transitions
// unless `effect` names one.
package::PackageDescription SlidesPackage(const std::vector<QImage>& pictures, int seconds = 30,
                                          int effect = 0);

// A single-colour picture.
QImage Plain(QColor color, int width = 64, int height = 48);

// Writes the run-time plus `description` to `path` (made executable); false on failure.
bool WriteSaverFile(const QString& path, const package::PackageDescription& description);

// Names of the files left in `folder` (no "." entries); empty when it does not exist.
QStringList FilesIn(const QString& folder);

}  // namespace desktop
