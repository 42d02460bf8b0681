#pragma once

#include <functional>
#include <string>

#include "sound/MediaControl.h"

namespace sound {

// The sound a slide plays when it comes on screen. It plays over the music and is stopped
// only by the next enter sound or the end of the run; each one is extracted to T + "SSSnd"
// + its extension, and the previous one's file is removed. Main thread only.
class EnterSound {
 public:
  // Writes the sound to `dest`; false when that failed.
  using ExtractFn = std::function<bool(const std::string& dest)>;

  // A sound the player cannot play is reported on standard error.
  explicit EnterSound(MediaControl& player);

  // `extension` is the sound's own (".wav"), which the player's decoder choice may need;
  // `label` names it in messages. A sound that cannot be extracted is not played (the
  // extractor says why).
  void LoadEnterSound(const std::string& extension, const ExtractFn& extract,
                      const std::string& label = "enter sound");

  // The end of the run: closed and its file deleted.
  void Stop();

 private:
  MediaControl& player_;
  std::string label_;
};

}  // namespace sound
