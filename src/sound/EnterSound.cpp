/*
 * Plays one enter sound at a time from a temporary file through a borrowed media player. Each load
 * closes the player, deletes the previous sound's file, extracts the new one and plays it. The
 * player's file name is the record of which file to delete, so both Stop and the next load find it
 * there.
 */
#include "sound/EnterSound.h"

#include "package/TempFiles.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"

namespace sound {

EnterSound::EnterSound(MediaControl& player) : player_(player) {
  player_.SetNotify([this](NotifyCode code) {
    if (code == NotifyCode::kFailure) {
      platform::ReportSkipped(label_, "not played", player_.ErrorString().toStdString());
    }
  });
}

void EnterSound::LoadEnterSound(const std::string& extension, const ExtractFn& extract,
                                const std::string& label) {
  player_.Close();
  label_ = label;
  const QString previous = player_.FileName();
  if (!previous.isEmpty()) package::DeleteTempFile(previous.toStdString());
  const std::string file =
      package::TempFilePath(platform::GetTempFolder(), package::kEnterSoundTag, extension);
  if (file.empty()) {
    platform::ReportSkipped(label_, "not played", "no private temporary folder");
    return;
  }
  package::DeleteTempFile(file);
  // The name is set before extraction so that Stop still finds and deletes a partly written file.
  player_.SetFileName(QString::fromStdString(file));
  if (!extract(file)) return;
  if (player_.Open()) {
    player_.Play();
  } else {
    platform::ReportSkipped(label_, "not played", player_.ErrorString().toStdString());
  }
}

void EnterSound::Stop() {
  player_.Close();
  const QString file = player_.FileName();
  if (!file.isEmpty()) package::DeleteTempFile(file.toStdString());
}

}  // namespace sound
