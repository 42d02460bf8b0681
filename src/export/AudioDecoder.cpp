#include "export/AudioDecoder.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <cstring>

namespace showexport {

AudioDecoder::~AudioDecoder() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (sink_) gst_object_unref(sink_);
  gst_object_unref(pipeline_);
}

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::string& file, std::string* error) {
  std::unique_ptr<AudioDecoder> d(new AudioDecoder());
  const std::string description =
      "filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
      "audio/x-raw,format=F32LE,layout=interleaved,rate=" +
      std::to_string(kAudioRate) + ",channels=" + std::to_string(kAudioChannels) +
      " ! appsink name=sink sync=false max-buffers=16";
  GError* parse_error = nullptr;
  d->pipeline_ = gst_parse_launch(description.c_str(), &parse_error);
  if (parse_error) {
    *error = std::string("no decoder: ") + parse_error->message;
    g_error_free(parse_error);
    if (d->pipeline_) gst_object_unref(d->pipeline_);
    d->pipeline_ = nullptr;
    return nullptr;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(d->pipeline_), "src");
  g_object_set(src, "location", file.c_str(), nullptr);
  gst_object_unref(src);
  d->sink_ = gst_bin_get_by_name(GST_BIN(d->pipeline_), "sink");
  if (gst_element_set_state(d->pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "cannot be decoded";
    return nullptr;
  }
  return d;
}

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
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (message) {
      GError* err = nullptr;
      gst_message_parse_error(message, &err, nullptr);
      error_ = err ? err->message : "cannot be decoded";
      if (err) g_error_free(err);
      gst_message_unref(message);
      ended_ = true;
    }
  }
  return false;
}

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
