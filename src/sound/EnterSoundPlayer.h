#pragma once

#include <memory>
#include <vector>

#include "sound/EnterSound.h"
#include "sound/EnterSoundBank.h"
#include "sound/MediaControl.h"
#include "sound/SoundOutput.h"

namespace sound {

// The slides' enter sounds for one run: decoded once when the run starts and played through
// an output stream that is already open, so that a sound starts as its slide does. A sound
// too long to keep decoded is played from its file by the media player instead. Without an
// output stream (no sound server) no enter sound plays, and one line says so. A new sound
// stops the one playing. Main thread.
class EnterSoundPlayer {
 public:
  EnterSoundPlayer(MediaControl& file_player, std::vector<EnterSoundBank::Source> sources,
                   EnterSoundBank::Limits limits = {});
  ~EnterSoundPlayer();

  // Starts sound `index`; one still being decoded starts as soon as it is ready, unless
  // another sound or Stop comes first. A sound that cannot be decoded is left out (said
  // once on standard error, when its decoding failed).
  void LoadEnterSound(int index);
  // The end of the run: silence, and no file left.
  void Stop();

  // Null when there is no output.
  const EnterSoundBank* Bank() const { return bank_.get(); }

 private:
  void Settled(int index, EnterSoundBank::State state, const std::string& reason);
  void PlayFromFile(int index);

  std::vector<EnterSoundBank::Source> sources_;
  SoundOutput output_;
  EnterSound from_file_;
  std::unique_ptr<EnterSoundBank> bank_;
  int waiting_ = -1;  // asked for while still being decoded
};

}  // namespace sound
