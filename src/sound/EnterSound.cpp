#include "sound/EnterSound.h"

#include "package/TempFiles.h"

namespace sound {

void EnterSound::LoadEnterSound(const std::string& extension, const ExtractFn& extract) {
  player_.Close();
  const QString previous = player_.FileName();
  if (!previous.isEmpty()) package::DeleteTempFile(previous.toStdString());
  const std::string file = package::TempFilePath(package::kEnterSoundTag, extension);
  if (file.empty()) return;
  package::DeleteTempFile(file);
  // A failed extraction shows when the player opens the file.
  extract(file);
  player_.SetFileName(QString::fromStdString(file));
  if (player_.Open()) player_.Play();
}

void EnterSound::Stop() {
  player_.Close();
  const QString file = player_.FileName();
  if (!file.isEmpty()) package::DeleteTempFile(file.toStdString());
}

}  // namespace sound
