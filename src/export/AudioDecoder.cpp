/*
 * Decodes a sound file through a GStreamer pipeline into interleaved float samples at kAudioRate
 * with kAudioChannels, and adds them to a caller's buffer piece by piece. Open builds and starts
 * the pipeline through StartFileDecoding. MixInto reads from pending_ and calls Refill to pull the
 * next appsink sample whenever pending_ is used up. Refill sets ended_, and error_ on failure, and
 * neither is ever reset, so after the end MixInto returns short.
 */
#include "export/AudioDecoder.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <cstring>

#include "export/FileDecoding.h"

namespace showexport {

// The pipeline is stopped before its references go, so its threads no longer touch the sink; a
// decoder whose Open failed before a pipeline existed has nothing to free.
AudioDecoder::~AudioDecoder() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (sink_) gst_object_unref(sink_);
  gst_object_unref(pipeline_);
}

base::Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(const std::string& file) {
  std::unique_ptr<AudioDecoder> d(new AudioDecoder());
  const std::string description =
      "filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
      "audio/x-raw,format=F32LE,layout=interleaved,rate=" +
      std::to_string(kAudioRate) + ",channels=" + std::to_string(kAudioChannels) +
      " ! appsink name=sink sync=false max-buffers=16";
  if (base::Status started =
          StartFileDecoding(description, file, &d->pipeline_, &d->sink_, "cannot be decoded");
      !started.ok()) {
    return base::Result<std::unique_ptr<AudioDecoder>>::Error(started.error());
  }
  return d;
}

// Replaces pending_ with the next decoded buffer and is true only when that holds at least one
// float. Empty or unmappable samples are skipped, and a 100 ms wait with neither end of stream nor
// a bus error simply waits again.
bool AudioDecoder::Refill() {
  pending_.clear();
  pending_at_ = 0;
  while (!ended_) {
    // Bounded waits, so a decoder that fails is noticed on the bus.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 100 * GST_MSECOND);
    if (sample) {
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // A 4096-byte buffer gives 1024 floats, which is 512 stereo frames.
        const size_t count = map.size / sizeof(float);
        pending_.resize(count);
        std::memcpy(pending_.data(), map.data, count * sizeof(float));
        gst_buffer_unmap(buffer, &map);
      }
      gst_sample_unref(sample);
      if (!pending_.empty()) return true;
      continue;
    }
    if (gst_app_sink_is_eos(GST_APP_SINK(sink_))) {
      ended_ = true;
      break;
    }
    if (const base::Status posted = TakePipelineError(pipeline_, "cannot be decoded");
        !posted.ok()) {
      error_ = posted.error();
      ended_ = true;
    }
  }
  return false;
}

// Example: asked for 1000 frames with 600 floats (300 frames) pending, it mixes 300, refills, then
// takes up to 700 more. out must hold frames * kAudioChannels floats.
int AudioDecoder::MixInto(float* out, int frames, float gain) {
  int done = 0;
  while (done < frames) {
    if (pending_at_ >= pending_.size() && !Refill()) break;
    const size_t available = (pending_.size() - pending_at_) / kAudioChannels;
    const int take = static_cast<int>(std::min<size_t>(available, frames - done));
    const float* from = pending_.data() + pending_at_;
    float* to = out + static_cast<size_t>(done) * kAudioChannels;
    for (int i = 0; i < take * kAudioChannels; ++i) to[i] += gain * from[i];
    pending_at_ += static_cast<size_t>(take) * kAudioChannels;
    done += take;
  }
  return done;
}

}  // namespace showexport
