/*
 * Decodes a whole sound file on the calling thread into 16-bit stereo 44100 Hz samples held in
 * memory. A GStreamer pipeline ends in an appsink that is polled in a loop. Each pass takes one
 * buffer, or otherwise checks for end of stream, a bus error, or a stall. The result carries the
 * samples on success, or a status and error text.
 */
#include "sound/SoundDecoder.h"

#include <gst/gst.h>

#include <chrono>
#include <cstring>

namespace sound {
namespace {

// A file that stops yielding data for this long is given up, so a broken decoder can never
// hold the show's sounds back for good.
constexpr auto kStallLimit = std::chrono::seconds(10);
// Each poll waits at most this long for a buffer, which also bounds how quickly a cancel is seen.
constexpr GstClockTime kPollInterval = 50 * GST_MSECOND;

// Stopping before unref halts the streaming threads before the pipeline goes.
struct PipelineDeleter {
  void operator()(GstElement* pipeline) const {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

DecodedSound Failure(std::string error) {
  DecodedSound result;
  result.error = std::move(error);
  return result;
}

// The text of an error message waiting on the bus, or empty.
std::string PendingError(GstBus* bus) {
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  if (!message) return {};
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  std::string text = error && error->message ? error->message : "decoding failed";
  if (error) g_error_free(error);
  gst_message_unref(message);
  return text;
}

}  // namespace

DecodedSound DecodeSoundFile(const std::string& path, size_t max_bytes,
                             const std::atomic<bool>* cancel) {
  GError* init_error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &init_error)) {
    std::string text = init_error ? init_error->message : "GStreamer did not start";
    if (init_error) g_error_free(init_error);
    return Failure(text);
  }
  // The file's name is set as a property below, never written into the description.
  GError* parse_error = nullptr;
  // sync=false pulls buffers as fast as they decode rather than at playing speed; max-buffers=8
  // bounds what waits in the sink.
  Pipeline pipeline(
      gst_parse_launch("filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
                       "appsink name=sink sync=false max-buffers=8 "
                       "caps=audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2",
                       &parse_error));
  if (parse_error) {
    std::string text = parse_error->message;
    g_error_free(parse_error);
    return Failure("no decoder: " + text);
  }
  // Ties the caps string above to PcmSound's rate and channel count.
  static_assert(PcmSound::kRate == 44100 && PcmSound::kChannels == 2);
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline.get()), "src");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink");
  g_object_set(src, "location", path.c_str(), nullptr);
  // The bin keeps its own reference, so ours is dropped at once.
  gst_object_unref(src);
  GstBus* bus = gst_element_get_bus(pipeline.get());

  auto pcm = std::make_shared<PcmSound>();
  DecodedSound result;
  if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    result = Failure(PendingError(bus));
    if (result.error.empty()) result.error = "the decoder did not start";
  } else {
    auto last_progress = std::chrono::steady_clock::now();
    for (;;) {
      if (cancel && cancel->load()) {
        result.error = "cancelled";
        break;
      }
      // The sink's action signals: no link to the app library needed.
      GstSample* sample = nullptr;
      g_signal_emit_by_name(sink, "try-pull-sample", kPollInterval, &sample);
      if (sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        bool too_long = false;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
          // Checked before appending, so the kept samples never exceed max_bytes. For example,
          // 52,920,000 bytes divided by 176,400 bytes per second reports 300 s.
          if (pcm->Bytes() + map.size > max_bytes) {
            too_long = true;
          } else {
            const size_t old = pcm->samples.size();
            pcm->samples.resize(old + map.size / sizeof(int16_t));
            std::memcpy(pcm->samples.data() + old, map.data, map.size / sizeof(int16_t) * 2);
          }
          gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        if (too_long) {
          result.status = DecodedSound::Status::kTooLong;
          result.error = "longer than the " +
                         std::to_string(max_bytes / PcmSound::kBytesPerSecond) + " s kept decoded";
          break;
        }
        // Only a received buffer resets the stall clock; an empty poll leaves it running.
        last_progress = std::chrono::steady_clock::now();
        continue;
      }
      gboolean eos = FALSE;
      g_object_get(sink, "eos", &eos, nullptr);
      if (eos) {
        // A stream that ends without a sample is an error, not an empty success.
        if (pcm->samples.empty()) {
          result.error = "no sound in it";
        } else {
          result.status = DecodedSound::Status::kDecoded;
          result.pcm = std::move(pcm);
        }
        break;
      }
      // A bus error is looked at only after an empty poll.
      result.error = PendingError(bus);
      if (!result.error.empty()) break;
      if (std::chrono::steady_clock::now() - last_progress > kStallLimit) {
        result.error = "the decoder stalled";
        break;
      }
    }
  }
  gst_object_unref(bus);
  gst_object_unref(sink);
  return result;
}

}  // namespace sound
