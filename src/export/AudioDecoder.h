#pragma once

// One sound file decoded as it is needed: stereo float samples at the export's rate,
// pulled from a GStreamer pipeline (the decoders the player uses, MIDI through the
// soundfont synthesiser), so a long melody never sits in memory whole.

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "export/AudioFormat.h"

namespace showexport {

// Main thread; GStreamer decodes ahead on its own threads.
class AudioDecoder {
 public:
  ~AudioDecoder();
  // An error when the file cannot be opened as sound.
  static base::Result<std::unique_ptr<AudioDecoder>> Open(const std::string& file);

  // Adds (mixes) up to `frames` stereo frames into `out`, scaled by `gain`; returns how
  // many it had. Fewer than asked: the sound has ended (or failed; see Failed()).
  int MixInto(float* out, int frames, float gain = 1.0f);
  bool Ended() const { return ended_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  AudioDecoder() = default;
  bool Refill();

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
  std::vector<float> pending_;  // decoded, not yet mixed
  size_t pending_at_ = 0;
  bool ended_ = false;
  std::string error_;
};

}  // namespace showexport
