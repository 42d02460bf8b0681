/*
 * Builds one GStreamer launch line from an EncoderConfig, made of a muxer writing to the output
 * fd, a video branch and an audio branch each fed by an appsrc, and then feeds it. Start parses
 * the line, sets output locations, creates a FrameConverter whose caps the video appsrc takes, and
 * sets the pipeline playing. PushFrame converts a bitmap once and keeps it as last_frame_, so
 * RepeatFrame only stamps new times. PushAudio and both frame calls go through Push, which paces
 * on the queued bytes and checks the bus. Finish ends both streams and waits for the file, and
 * Abort, also run by the destructor, takes everything down.
 */
#include "export/Encoder.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace showexport {
namespace {

// Frames the video input may hold before the composer waits: enough to keep the encoder
// busy, little enough to keep memory flat at large sizes.
constexpr int kQueuedFrames = 4;
// One MiB holds 131,072 stereo float frames, about 2.7 s at 48 kHz.
constexpr uint64_t kQueuedAudioBytes = 1 << 20;

// Each encoding branch ends in "mux.", the muxer named in Muxer(); the PNG-folder branch ends
// instead in the multifilesink that Start points at the folder. Quality is clamped first, so the
// quantizer and cq level stay in range.
std::string VideoBranch(const EncoderConfig& c) {
  const int q = std::clamp(c.quality, 1, 100);
  switch (c.container) {
    case Container::kMp4: {
      // Constant quality: 0.4 quantizer steps per point, 75 -> 21.
      const int quantizer = static_cast<int>(std::lround(51 - 0.4 * q));
      // Sliced threads and a short look-ahead: at 1080p the encoder then holds about 150 MB
      // instead of 290 MB, at the same speed here.
      return "x264enc speed-preset=veryfast pass=qual "
             "sliced-threads=true rc-lookahead=5 quantizer=" +
             std::to_string(quantizer) +
             " ! video/x-h264,profile=high ! queue max-size-buffers=0 max-size-bytes=0 "
             "max-size-time=5000000000 ! mux.";
    }
    case Container::kWebm: {
      // Example: q 75 gives 63 - 41.25 = 21.75, rounded to 22; q 100 gives 8 and q 1 gives 62.
      const int level = static_cast<int>(std::lround(63 - 0.55 * q));
      return "vp9enc deadline=1 cpu-used=5 row-mt=true "
             "end-usage=cq cq-level=" +
             std::to_string(level) +
             " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=5000000000 ! mux.";
    }
    case Container::kMatroska:
      // BGRx straight into the encoder: no colour conversion, so the file is exact.
      return "avenc_ffv1 ! queue max-size-buffers=0 "
             "max-size-bytes=0 max-size-time=5000000000 ! mux.";
    case Container::kPngFolder:
      return "pngenc compression-level=1 ! "
             "multifilesink name=frames";
  }
  return {};
}

// What the video branch's encoder takes; our frames are converted to it before they go in.
GstVideoFormat InputFormat(Container container) {
  // The video appsrc's caps come from a converter made for this format, so each entry must match
  // what its branch's encoder takes.
  switch (container) {
    case Container::kMp4:
    case Container::kWebm:
      return GST_VIDEO_FORMAT_I420;
    case Container::kMatroska:
      return GST_VIDEO_FORMAT_BGRx;
    case Container::kPngFolder:
      return GST_VIDEO_FORMAT_RGB;
  }
  return GST_VIDEO_FORMAT_BGRx;
}

std::string AudioBranch(const EncoderConfig& c) {
  const int q = std::clamp(c.quality, 1, 100);
  const std::string queue =
      " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=5000000000 ! mux.";
  switch (c.container) {
    case Container::kMp4:
      // Quality only picks between two bitrates, with 50 as the threshold.
      return "audioconvert ! avenc_aac bitrate=" + std::to_string(q >= 50 ? 192000 : 128000) +
             queue;
    case Container::kWebm:
      return "audioconvert ! opusenc bitrate=" + std::to_string(q >= 50 ? 160000 : 96000) + queue;
    case Container::kMatroska:
      return "audioconvert ! audio/x-raw,format=S16LE ! flacenc" + queue;
    case Container::kPngFolder:
      // PNG folders have no muxer: the sound goes to a WAV file whose location Start sets through
      // the name wav.
      return "audioconvert ! audio/x-raw,format=S16LE ! wavenc ! filesink name=wav";
  }
  return {};
}

// The muxer comes first in the launch line, and its trailing space separates it from the first
// appsrc; PNG folders start straight with the appsrc.
std::string Muxer(Container container) {
  switch (container) {
    case Container::kMp4:
      return "mp4mux name=mux ! fdsink name=out ";
    case Container::kWebm:
      return "webmmux name=mux ! fdsink name=out ";
    case Container::kMatroska:
      return "matroskamux name=mux ! fdsink name=out ";
    case Container::kPngFolder:
      return {};
  }
  return {};
}

// index * GST_SECOND / fps without overflow, rounded down. At 30 fps frames start at 0,
// 33,333,333, 66,666,666 and 100,000,000 ns, so durations differ by at most 1 ns and frames follow
// with no gap.
GstClockTime FrameTime(int64_t index, int fps) {
  return gst_util_uint64_scale(static_cast<uint64_t>(index), GST_SECOND,
                               static_cast<uint64_t>(fps));
}

}  // namespace

Encoder::~Encoder() { Abort(); }

base::Result<std::unique_ptr<Encoder>> Encoder::Start(const EncoderConfig& config) {
  using Started = base::Result<std::unique_ptr<Encoder>>;
  std::unique_ptr<Encoder> e(new Encoder());
  e->config_ = config;
  const std::string description = Muxer(config.container) + "appsrc name=video ! " +
                                  VideoBranch(config) + " appsrc name=audio ! " +
                                  AudioBranch(config);
  GError* parse_error = nullptr;
  // gst_parse_launch can return a pipeline along with an error; that is still treated as failure
  // and the pipeline is dropped.
  e->pipeline_ = gst_parse_launch(description.c_str(), &parse_error);
  if (parse_error) {
    const std::string message =
        std::string("cannot build the encoding pipeline: ") + parse_error->message;
    g_error_free(parse_error);
    if (e->pipeline_) gst_object_unref(e->pipeline_);
    e->pipeline_ = nullptr;
    return Started::Error(message);
  }
  GstBin* bin = GST_BIN(e->pipeline_);
  e->video_src_ = gst_bin_get_by_name(bin, "video");
  e->audio_src_ = gst_bin_get_by_name(bin, "audio");
  // Only the named elements that the chosen container has are found: out for single-file formats,
  // frames and wav for PNG folders.
  if (GstElement* out = gst_bin_get_by_name(bin, "out")) {
    g_object_set(out, "fd", config.fd, nullptr);
    gst_object_unref(out);
  }
  if (GstElement* frames = gst_bin_get_by_name(bin, "frames")) {
    // config.folder must end in "/", as the pattern is appended directly.
    const std::string pattern = config.folder + "frame-%05d.png";
    g_object_set(frames, "location", pattern.c_str(), nullptr);
    gst_object_unref(frames);
  }
  if (GstElement* wav = gst_bin_get_by_name(bin, "wav")) {
    const std::string file = config.folder + "audio.wav";
    g_object_set(wav, "location", file.c_str(), nullptr);
    gst_object_unref(wav);
  }

  base::Result<std::unique_ptr<FrameConverter>> converter = FrameConverter::Create(
      InputFormat(config.container), config.width, config.height, config.fps);
  // An early return frees the half-built encoder, whose destructor runs Abort on the pipeline.
  if (!converter.ok()) return Started::Error(converter.error());
  e->converter_ = std::move(converter.value());
  GstCaps* video_caps = e->converter_->OutputCaps();
  GstCaps* audio_caps = gst_caps_new_simple(
      "audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, kAudioRate, "channels",
      G_TYPE_INT, kAudioChannels, "layout", G_TYPE_STRING, "interleaved", nullptr);
  // Our own pacing (see Push) instead of appsrc's blocking, which would wait forever for
  // a pipeline that has failed.
  g_object_set(e->video_src_, "caps", video_caps, "format", GST_FORMAT_TIME, "block", FALSE,
               "max-bytes", static_cast<guint64>(0), nullptr);
  g_object_set(e->audio_src_, "caps", audio_caps, "format", GST_FORMAT_TIME, "block", FALSE,
               "max-bytes", static_cast<guint64>(0), nullptr);
  gst_caps_unref(video_caps);
  gst_caps_unref(audio_caps);

  e->bus_ = gst_element_get_bus(e->pipeline_);
  if (gst_element_set_state(e->pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // A zero wait only takes an error that is already on the bus, to give the failure a reason.
    e->CheckBus(0);
    return Started::Error(e->error_.empty() ? "the encoding pipeline does not start" : e->error_);
  }
  return e;
}

// True while there is no error. Once error_ is set it returns false without reading the bus, so
// the first error is the one kept.
bool Encoder::CheckBus(GstClockTime timeout_ns) {
  if (!error_.empty()) return false;
  GstMessage* message = gst_bus_timed_pop_filtered(bus_, timeout_ns, GST_MESSAGE_ERROR);
  if (!message) return true;
  GError* err = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &err, &debug);
  error_ = err ? err->message : "the encoder failed";
  if (err) g_error_free(err);
  g_free(debug);
  gst_message_unref(message);
  return false;
}

// Takes ownership of buffer: every path either unrefs it or hands it to gst_app_src_push_buffer.
// The level is checked before the push, so the queue can exceed max_bytes by one buffer, and it
// polls the bus every 2 ms while it waits.
bool Encoder::Push(GstElement* src, GstBuffer* buffer, uint64_t max_bytes) {
  // The composer waits here while the encoder is behind, and notices a failure at once.
  while (gst_app_src_get_current_level_bytes(GST_APP_SRC(src)) > max_bytes) {
    if (!CheckBus(2 * GST_MSECOND)) {
      gst_buffer_unref(buffer);
      return false;
    }
  }
  if (!CheckBus(0)) {
    gst_buffer_unref(buffer);
    return false;
  }
  if (gst_app_src_push_buffer(GST_APP_SRC(src), buffer) != GST_FLOW_OK) {
    CheckBus(0);
    if (error_.empty()) error_ = "the encoder stopped taking data";
    return false;
  }
  return true;
}

bool Encoder::PushFrame(const gfx::Bitmap32& frame, int64_t index) {
  // Converted once here, so that a frame shown again (see RepeatFrame) costs nothing more.
  GstBuffer* converted = converter_->Convert(frame);
  if (!converted) {
    error_ = "cannot convert a frame for the encoder";
    return false;
  }
  if (last_frame_) gst_buffer_unref(last_frame_);
  last_frame_ = converted;
  return RepeatFrame(index);
}

bool Encoder::RepeatFrame(int64_t index) {
  if (!last_frame_) return false;
  // A new buffer over the same memory: only the timestamps differ.
  GstBuffer* buffer = gst_buffer_copy(last_frame_);
  GST_BUFFER_PTS(buffer) = FrameTime(index, config_.fps);
  // The duration is the gap to the next frame's time (see FrameTime), so rounding never leaves
  // gaps.
  GST_BUFFER_DURATION(buffer) = FrameTime(index + 1, config_.fps) - GST_BUFFER_PTS(buffer);
  // The video queue limit is kQueuedFrames converted frames.
  return Push(video_src_, buffer, kQueuedFrames * converter_->FrameBytes());
}

bool Encoder::PushAudio(const float* samples, int frames, int64_t first) {
  if (frames <= 0) return true;
  const size_t bytes = static_cast<size_t>(frames) * kAudioChannels * sizeof(float);
  // The samples are copied, so the caller may reuse its buffer at once.
  GstBuffer* buffer = gst_buffer_new_memdup(samples, bytes);
  // Sample position to nanoseconds: first = 48000 gives 1 s.
  GST_BUFFER_PTS(buffer) =
      gst_util_uint64_scale(static_cast<uint64_t>(first), GST_SECOND, kAudioRate);
  GST_BUFFER_DURATION(buffer) =
      gst_util_uint64_scale(static_cast<uint64_t>(first + frames), GST_SECOND, kAudioRate) -
      GST_BUFFER_PTS(buffer);
  return Push(audio_src_, buffer, kQueuedAudioBytes);
}

bool Encoder::Finish() {
  if (!pipeline_) return false;
  if (!error_.empty()) return false;
  // The muxer completes the file only when both streams have ended.
  gst_app_src_end_of_stream(GST_APP_SRC(video_src_));
  gst_app_src_end_of_stream(GST_APP_SRC(audio_src_));
  // There is no timeout: this returns only on end of stream or an error.
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus_, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = true;
  if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* err = nullptr;
    gst_message_parse_error(message, &err, nullptr);
    error_ = err ? err->message : "the encoder failed";
    if (err) g_error_free(err);
    ok = false;
  }
  if (message) gst_message_unref(message);
  // The references stay held; Abort, run by the destructor, releases them.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  return ok;
}

void Encoder::Abort() {
  if (last_frame_) {
    gst_buffer_unref(last_frame_);
    last_frame_ = nullptr;
  }
  if (!pipeline_) {
    converter_.reset();
    return;
  }
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (video_src_) gst_object_unref(video_src_);
  if (audio_src_) gst_object_unref(audio_src_);
  if (bus_) gst_object_unref(bus_);
  gst_object_unref(pipeline_);
  // Every pointer is reset, so a later Abort, as from the destructor after Finish, does nothing
  // more.
  pipeline_ = video_src_ = audio_src_ = nullptr;
  bus_ = nullptr;
  // After the pipeline, which may still hold buffers of the converter's pool.
  converter_.reset();
}

}  // namespace showexport
