/*
 * Plays background music as a chain of melodies: Prepare fixes the active list, Start plays the
 * first entry, and each successful end notification from the player closes it and picks the next
 * entry. Built-in melodies are extracted to a temporary file just before they play and deleted
 * when they end. The user's own files are played in place. CurrentMelody_, ShuffleOrder_ and
 * ShuffleExhausted_ carry the position from one notification to the next.
 */
#include "sound/MusicPlaylist.h"

#include <QFileInfo>
#include <utility>

#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"

namespace sound {

// Copies only the five fields the music reads.
MusicSettings MusicSettingsOf(const package::SaverSettings& settings) {
  MusicSettings music;
  music.Loop = settings.Loop;
  music.Mute = settings.Mute;
  music.ShuffleMelody = settings.ShuffleMelody;
  music.PlayOneRandom = settings.PlayOneRandom;
  music.UseCustomPlaylist = settings.UseCustomPlaylist;
  return music;
}

// The handler holds this playlist until Stop clears it, so the player's notifications land in
// SndPlayNotify.
MusicPlaylist::MusicPlaylist(MediaControl& player, RandomFn random)
    : player_(player), random_(std::move(random)) {
  player_.SetNotify([this](NotifyCode code) { SndPlayNotify(code); });
}

std::string MusicPlaylist::MelodyTempFile(const package::MelodyRecord& melody) {
  return package::TempFilePath(platform::GetTempFolder(), package::kMelodyTag, melody.FileExt);
}

bool MusicPlaylist::IsMelodyTableIndex(int index) const {
  return melodies_ && index >= 0 && index < static_cast<int>(melodies_->size());
}

void MusicPlaylist::Prepare(const MusicSettings& settings,
                            std::vector<package::MelodyRecord>* melodies,
                            std::vector<std::string> custom_playlist, ExtractFn extract) {
  settings_ = settings;
  melodies_ = melodies;
  extract_ = std::move(extract);
  MelodyCount_ = melodies_ ? static_cast<int>(melodies_->size()) : 0;
  CustomPlaylist_.clear();
  if (settings_.UseCustomPlaylist) {
    CustomPlaylist_ = std::move(custom_playlist);
    MelodyCount_ = static_cast<int>(CustomPlaylist_.size());
  }
  // With one entry or none there is nothing to draw from. For example, 5 entries and a draw of 3
  // copy entry 3 into slot 0 and shrink the count to 1; the custom vector keeps its full size.
  if (settings_.PlayOneRandom && MelodyCount_ > 1) {
    const int a = random_(MelodyCount_);
    if (settings_.UseCustomPlaylist) {
      CustomPlaylist_[0] = CustomPlaylist_[a];
    } else {
      (*melodies_)[0] = (*melodies_)[a];
    }
    MelodyCount_ = 1;
  }
  CurrentMelody_ = 0;
  ShuffleOrder_.clear();
  ShuffleExhausted_ = false;
}

// When shuffling, a faked successful end lets SndPlayNotify build the order and draw the first
// entry. Its delete of entry 0's temporary file finds nothing extracted yet.
void MusicPlaylist::Start() {
  if (settings_.Mute) return;
  if (settings_.ShuffleMelody) {
    SndPlayNotify(NotifyCode::kSuccessful);
  } else {
    LoadMelody(CurrentMelody_);
  }
}

void MusicPlaylist::LoadMelody(int index) {
  if (settings_.UseCustomPlaylist) {
    if (index >= static_cast<int>(CustomPlaylist_.size())) return;
    const std::string& path = CustomPlaylist_[index];
    if (path.empty() || !QFileInfo::exists(QString::fromStdString(path))) {
      platform::ReportSkipped(MelodyLabel(index), "not played", "the file is missing");
      return;
    }
    player_.Close();
    player_.SetFileName(QString::fromStdString(path));
  } else {
    if (index >= MelodyCount_ || !IsMelodyTableIndex(index)) return;
    const std::string file = MelodyTempFile((*melodies_)[index]);
    if (file.empty()) {
      platform::ReportSkipped(MelodyLabel(index), "not played", "no private temporary folder");
      return;
    }
    // The name depends only on the extension, so the player may still hold this very file from the
    // previous melody; closing comes before extracting over it.
    player_.Close();
    // The extractor reports a melody it cannot write; an older file of the name is not
    // played in its place.
    if (extract_ && !extract_(index, file)) return;
    player_.SetFileName(QString::fromStdString(file));
  }
  // A failed Open is reported here and sends no notification, so the music stops with this entry.
  if (player_.Open()) {
    player_.Play();
  } else {
    platform::ReportSkipped(MelodyLabel(index), "not played", player_.ErrorString().toStdString());
  }
}

std::string MusicPlaylist::MelodyLabel(int index) const {
  if (settings_.UseCustomPlaylist) {
    const bool known = index >= 0 && index < static_cast<int>(CustomPlaylist_.size());
    return "melody " + std::to_string(index + 1) +
           (known ? " (" + CustomPlaylist_[index] + ")" : "");
  }
  package::EmbeddedRange range;
  range.kind = package::EmbeddedKind::Melody;
  range.index = index;
  if (IsMelodyTableIndex(index)) range.ext = (*melodies_)[index].FileExt;
  return package::ItemLabel(range);
}

void MusicPlaylist::SndPlayNotify(NotifyCode code) {
  if (code == NotifyCode::kFailure) {
    platform::ReportSkipped(MelodyLabel(CurrentMelody_), "not played",
                            player_.ErrorString().toStdString());
  }
  // A failure was reported above and other codes do nothing, so neither moves on; the chain ends.
  if (code != NotifyCode::kSuccessful) return;
  player_.Close();
  if (!settings_.UseCustomPlaylist && IsMelodyTableIndex(CurrentMelody_)) {
    package::DeleteTempFile(MelodyTempFile((*melodies_)[CurrentMelody_]));
  }
  if (settings_.ShuffleMelody) {
    // The order is rebuilt only when empty and not exhausted. Without Loop, taking the last entry
    // marks it exhausted, and the next end sets CurrentMelody_ to -1, which loads nothing. With
    // Loop, an empty order is reshuffled.
    if (ShuffleOrder_.empty() && !ShuffleExhausted_) {
      ShuffleOrder_.resize(MelodyCount_);
      for (int i = 0; i < MelodyCount_; ++i) ShuffleOrder_[i] = i;
      for (int j = 0; j < MelodyCount_; ++j)
        std::swap(ShuffleOrder_[j], ShuffleOrder_[random_(MelodyCount_)]);
    }
    if (!ShuffleOrder_.empty()) {
      CurrentMelody_ = ShuffleOrder_.back();
      ShuffleOrder_.pop_back();
      if (ShuffleOrder_.empty() && !settings_.Loop) ShuffleExhausted_ = true;
    } else {
      CurrentMelody_ = -1;
    }
  } else {
    // For example, with 3 entries an end at entry 2 gives 3; Loop wraps it to 0, otherwise 3 is
    // out of range and nothing more plays.
    ++CurrentMelody_;
    if (CurrentMelody_ >= MelodyCount_ && settings_.Loop) CurrentMelody_ = 0;
  }
  if (CurrentMelody_ >= 0 && CurrentMelody_ < MelodyCount_) LoadMelody(CurrentMelody_);
}

void MusicPlaylist::Stop() {
  // Cleared first, so no notification arriving during or after Close can start another melody.
  player_.SetNotify(nullptr);
  player_.Close();
  // The name set last is read after Close, once the player has let go of the file.
  const QString file = player_.FileName();
  if (!settings_.UseCustomPlaylist && !file.isEmpty()) package::DeleteTempFile(file.toStdString());
}

void MusicPlaylist::DeleteCurrentMelodyFile() {
  if (settings_.UseCustomPlaylist || !IsMelodyTableIndex(CurrentMelody_)) return;
  package::DeleteTempFile(MelodyTempFile((*melodies_)[CurrentMelody_]));
}

}  // namespace sound
