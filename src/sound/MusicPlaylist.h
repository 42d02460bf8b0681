#pragma once

#include <functional>
#include <string>
#include <vector>

#include "package/Settings.h"
#include "package/format/Records.h"
#include "sound/MediaControl.h"

namespace sound {

// The settings the music follows.
struct MusicSettings {
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  bool PlayOneRandom = false;
  bool UseCustomPlaylist = false;  // the user's own files instead of the built-in melodies
};

// The music's part of a run's settings.
MusicSettings MusicSettingsOf(const package::SaverSettings& settings);

// The background music of a slideshow run: the built-in melodies, each extracted to its
// fixed temporary name when it starts and deleted when it ends, or the user's own files.
// The next melody starts only from the end notification of the current one, so a melody
// that fails to start ends the music for the run. Main thread only.
class MusicPlaylist {
 public:
  // Extracts built-in melody `index` to `dest`; false when that failed.
  using ExtractFn = std::function<bool(int index, const std::string& dest)>;
  // A uniform integer in 0..n-1.
  using RandomFn = std::function<int(int n)>;

  // `player` is the music's own player; its notifications come here from now on.
  MusicPlaylist(MediaControl& player, RandomFn random);

  // Playlist preparation, once the package is read: the active list and its length, one
  // random entry kept for PlayOneRandom (for the built-in list by overwriting record 0 of
  // `melodies`, which the caller keeps as its melody table), and CurrentMelody 0.
  void Prepare(const MusicSettings& settings, std::vector<package::MelodyRecord>* melodies,
               std::vector<std::string> custom_playlist, ExtractFn extract);

  // The start of the run: nothing when muted; otherwise the first melody, drawn from a
  // fresh shuffle order when shuffling.
  void Start();

  // Starts entry `index` (>= 0) of the active list; an entry that cannot be started does
  // nothing.
  void LoadMelody(int index);

  // The player's end notification: only a successful end moves on to the next melody.
  void SndPlayNotify(NotifyCode code);

  // The end of the run: no more notifications, the player closed, and its file deleted
  // unless it is one of the user's own.
  void Stop();

  // The temporary file of the current built-in melody, deleted when the window closes
  // (nothing for the user's own list).
  void DeleteCurrentMelodyFile();

  int MelodyCount() const { return MelodyCount_; }
  int CurrentMelody() const { return CurrentMelody_; }
  const std::vector<int>& ShuffleOrder() const { return ShuffleOrder_; }
  bool ShuffleExhausted() const { return ShuffleExhausted_; }
  const std::vector<std::string>& CustomPlaylist() const { return CustomPlaylist_; }

  // T + "SSSND" + the melody's extension.
  static std::string MelodyTempFile(const package::MelodyRecord& melody);

 private:
  bool IsMelodyTableIndex(int index) const;
  // "melody 2 (.mid)" for messages; a file of the user's own by its path.
  std::string MelodyLabel(int index) const;

  MediaControl& player_;
  RandomFn random_;
  MusicSettings settings_;
  std::vector<package::MelodyRecord>* melodies_ = nullptr;
  ExtractFn extract_;
  int MelodyCount_ = 0;
  int CurrentMelody_ = 0;
  std::vector<int> ShuffleOrder_;
  bool ShuffleExhausted_ = false;
  std::vector<std::string> CustomPlaylist_;
};

}  // namespace sound
