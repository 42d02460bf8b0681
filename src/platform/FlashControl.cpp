/*
 * Finds the Flash helper's folder and builds a control on it: an environment override wins
 * outright, else the fixed candidate list is probed in order, and a null control comes back when
 * nothing complete is found.
 */
#include "platform/FlashControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/HelperFlashControl.h"
#include "platform/Trace.h"

// Set by the build for this file: see src/CMakeLists.txt.
#ifndef SLIDESAVER_FLASHPLAYER_FROM_BINDIR
#define SLIDESAVER_FLASHPLAYER_FROM_BINDIR ""
#endif
#ifndef SLIDESAVER_FLASHPLAYER_INSTALL_DIR
// An empty default makes FlashPlayerCandidates leave that entry out.
#define SLIDESAVER_FLASHPLAYER_INSTALL_DIR ""
#endif
#ifndef SLIDESAVER_FLASHPLAYER_BUILD_DIR
#define SLIDESAVER_FLASHPLAYER_BUILD_DIR ""
#endif

namespace platform {

// The helper must be a regular executable file, while the page and the script only need to exist.
bool IsCompleteFlashPlayer(const QString& dir) {
  const QFileInfo host(dir + QStringLiteral("/slidesaver-flashhost"));
  return host.isFile() && host.isExecutable() &&
         QFileInfo::exists(dir + QStringLiteral("/flashhost.html")) &&
         QFileInfo::exists(dir + QStringLiteral("/ruffle/ruffle.js"));
}

QStringList FlashPlayerCandidates(const QString& program_dir, const QString& from_program_dir,
                                  const QString& install_dir, const QString& build_dir) {
  QStringList candidates{QDir::cleanPath(program_dir + QStringLiteral("/flashplayer"))};
  if (!from_program_dir.isEmpty()) {
    // The relative path is joined to the program's folder and cleanPath folds any "..", so
    // "/usr/bin" with "../libexec/slidesaver" becomes "/usr/libexec/slidesaver".
    candidates << QDir::cleanPath(program_dir + QLatin1Char('/') + from_program_dir);
  }
  for (const QString& recorded : {install_dir, build_dir}) {
    if (!recorded.isEmpty()) candidates << QDir::cleanPath(recorded);
  }
  // Removal keeps the first occurrence, so a folder reached two ways is probed once, at its
  // earliest place.
  candidates.removeDuplicates();
  return candidates;
}

QString FlashPlayerDir() {
  // Once the variable is set, the search never falls back to the candidates: an incomplete folder
  // there yields an empty result.
  if (qEnvironmentVariableIsSet("SLIDESAVER_FLASHPLAYER_DIR")) {
    const QString dir = qEnvironmentVariable("SLIDESAVER_FLASHPLAYER_DIR");
    return IsCompleteFlashPlayer(dir) ? dir : QString();
  }
  const QStringList candidates = FlashPlayerCandidates(
      QCoreApplication::applicationDirPath(), QStringLiteral(SLIDESAVER_FLASHPLAYER_FROM_BINDIR),
      QStringLiteral(SLIDESAVER_FLASHPLAYER_INSTALL_DIR),
      QStringLiteral(SLIDESAVER_FLASHPLAYER_BUILD_DIR));
  for (const QString& dir : candidates) {
    if (IsCompleteFlashPlayer(dir)) return dir;
  }
  return QString();
}

std::unique_ptr<FlashControl> CreateFlashControl(QWidget* parent) {
  const QString dir = FlashPlayerDir();
  // Callers must handle a null control when no player is installed.
  if (dir.isEmpty()) return nullptr;
  Trace(QStringLiteral("flash player %1").arg(dir));
  return std::make_unique<HelperFlashControl>(dir, parent);
}

}  // namespace platform
