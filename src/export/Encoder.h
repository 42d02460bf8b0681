#pragma once

// The encoding half of an export: our frames, converted to the encoder's format, and our
// samples go into GStreamer through two appsrc elements; encoding, muxing and writing run
// on GStreamer's threads.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/Result.h"
#include "export/AudioFormat.h"
#include "export/FrameConverter.h"
#include "export/OutputFormat.h"
#include "gfx/Bitmap32.h"

namespace showexport {

struct EncoderConfig {
  Container container = Container::kMp4;
  int width = 0;
  int height = 0;
  int fps = 30;
  int quality = 75;    // 1 (smallest) .. 100 (best); lossless formats ignore it
  int fd = -1;         // the open output file (single-file formats)
  std::string folder;  // the frames' folder (PNG frames), ending in "/"
};

// Main thread (the one that composes); GStreamer's own threads do the rest.
class Encoder {
 public:
  ~Encoder();

  // Builds and starts the pipeline; an error when it cannot.
  static base::Result<std::unique_ptr<Encoder>> Start(const EncoderConfig& config);

  // Frame `index` of the video: the whole bitmap (width x height), alpha ignored. Waits
  // while the encoder is behind. False once the pipeline has failed (see Error()).
  bool PushFrame(const gfx::Bitmap32& frame, int64_t index);
  // The same picture as the last pushed frame again, as frame `index`, without a copy.
  bool RepeatFrame(int64_t index);
  // `frames` interleaved stereo float samples at kAudioRate, the first at sample `first`.
  bool PushAudio(const float* samples, int frames, int64_t first);

  // End of both streams; waits until the file is complete. False with Error() set.
  bool Finish();
  // Stops at once; what was written is the caller's to delete.
  void Abort();

  const std::string& Error() const { return error_; }

 private:
  Encoder() = default;
  bool Push(GstElement* src, GstBuffer* buffer, uint64_t max_bytes);
  // Takes an error off the bus, if one is there, waiting up to timeout_ns.
  bool CheckBus(GstClockTime timeout_ns);

  EncoderConfig config_;
  GstElement* pipeline_ = nullptr;
  GstElement* video_src_ = nullptr;
  GstElement* audio_src_ = nullptr;
  GstBus* bus_ = nullptr;
  std::unique_ptr<FrameConverter> converter_;
  GstBuffer* last_frame_ = nullptr;  // converted
  std::string error_;
};

}  // namespace showexport
