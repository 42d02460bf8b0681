#pragma once

#include <QThread>
#include <functional>
#include <memory>
#include <string>

#include "base/Result.h"
#include "sound/PcmSound.h"

namespace sound {

// One audio stream to the default output device, opened once and kept for the run, that
// plays decoded sounds with a short buffer. It is fed from a thread of its own, so that a
// slide being composed on the main thread never delays or starves a sound. A new sound
// replaces the one playing; what is already buffered of the old one (a few tens of
// milliseconds) still sounds. Methods: main thread.
class SoundOutput {
 public:
  // The output's buffer: the most a sound can lag behind its Play.
  static constexpr int kBufferMs = 40;

  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens the stream; an error when there is no output device (no sound server).
  // `on_error` hears, on the main thread, of a stream that failed after all.
  base::Status Open(std::function<void(const std::string&)> on_error = {});
  bool IsOpen() const { return feeder_ != nullptr; }

  void Play(std::shared_ptr<const PcmSound> sound);
  // Silences the sound playing, if any.
  void Stop();

 private:
  class Feeder;

  QThread thread_;
  Feeder* feeder_ = nullptr;  // lives on thread_
};

}  // namespace sound
