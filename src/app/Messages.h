#pragma once

#include <QString>

namespace app {

// The program's own texts, used exactly as they stand.
inline const QString kApplicationTitle = QStringLiteral("Screen Saver");
inline const QString kDamagedPackageText = QStringLiteral(
    "The screen saver can not run because of one of the following reasons:\r\n\r\n"
    "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error");
inline const QString kFlashRegisterFailedText =
    QStringLiteral("Unable to register Macromedia Shockwave Flash.");
inline const QString kFlashNotFoundText =
    QStringLiteral("Unable to find Macromedia Shockwave Flash.");

// Exit status of a run that ended because its package could not be read.
constexpr int kExitDamagedPackage = 1;
// Exit status of a run whose package switches were unusable.
constexpr int kExitUsage = 2;
// Exit status when a package needs a Flash player and none is available.
constexpr int kExitNoFlashPlayer = 3;

}  // namespace app
