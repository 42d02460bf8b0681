#include "platform/FlashControl.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/HelperFlashControl.h"

namespace platform {
namespace {

bool IsComplete(const QString& dir) {
  const QFileInfo host(dir + QStringLiteral("/slidesaver-flashhost"));
  return host.isFile() && host.isExecutable() &&
         QFileInfo::exists(dir + QStringLiteral("/flashhost.html")) &&
         QFileInfo::exists(dir + QStringLiteral("/ruffle/ruffle.js"));
}

}  // namespace

QString FlashPlayerDir() {
  if (qEnvironmentVariableIsSet("SLIDESAVER_FLASHPLAYER_DIR")) {
    const QString dir = qEnvironmentVariable("SLIDESAVER_FLASHPLAYER_DIR");
    return IsComplete(dir) ? dir : QString();
  }
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/flashplayer");
  if (IsComplete(beside)) return beside;
#ifdef SLIDESAVER_FLASHPLAYER_BUILD_DIR
  // A saver copied anywhere on a developer's machine still finds the built player.
  const QString built = QStringLiteral(SLIDESAVER_FLASHPLAYER_BUILD_DIR);
  if (IsComplete(built)) return built;
#endif
  return QString();
}

std::unique_ptr<FlashControl> CreateFlashControl(QWidget* parent) {
  const QString dir = FlashPlayerDir();
  if (dir.isEmpty()) return nullptr;
  return std::make_unique<HelperFlashControl>(dir, parent);
}

}  // namespace platform
