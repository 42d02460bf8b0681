/*
 * Decodes the pictures of a video clip through GStreamer as BGRx, one sample per call, into an
 * opaque Bitmap32 with start and end times in milliseconds. Open starts the pipeline through
 * StartFileDecoding, and Next then pulls from the appsink, waiting up to kStalled. Once error_ is
 * set it stays set, and every later Next returns false at once.
 */
#include "export/ClipDecoder.h"

#include <gst/app/gstappsink.h>

#include <cstring>

#include "export/FileDecoding.h"

namespace showexport {
namespace {

// A clip that delivers nothing for this long has stopped, as the player's watch decides.
constexpr GstClockTime kStalled = 10 * GST_SECOND;

}  // namespace

ClipDecoder::~ClipDecoder() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (sink_) gst_object_unref(sink_);
  gst_object_unref(pipeline_);
}

base::Result<std::unique_ptr<ClipDecoder>> ClipDecoder::Open(const std::string& file) {
  std::unique_ptr<ClipDecoder> d(new ClipDecoder());
  if (base::Status started = StartFileDecoding(
          "filesrc name=src ! decodebin ! videoconvert ! video/x-raw,format=BGRx ! "
          "appsink name=sink sync=false max-buffers=4",
          file, &d->pipeline_, &d->sink_, "the clip cannot be decoded");
      !started.ok()) {
    return base::Result<std::unique_ptr<ClipDecoder>>::Error(started.error());
  }
  return d;
}

// With no sample, a posted bus error comes first; otherwise no end of stream after the kStalled
// wait counts as a stall. A plain end of stream returns false with Error() empty, which is how a
// caller tells the end from a failure.
bool ClipDecoder::Next(Frame* frame) {
  if (!error_.empty()) return false;
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), kStalled);
  if (!sample) {
    if (const base::Status posted = TakePipelineError(pipeline_, "the clip cannot be decoded");
        !posted.ok()) {
      error_ = posted.error();
    } else if (!gst_app_sink_is_eos(GST_APP_SINK(sink_))) {
      error_ = "the clip has stopped moving";
    }
    return false;
  }
  int w = 0, h = 0;
  const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
  gst_structure_get_int(s, "width", &w);
  gst_structure_get_int(s, "height", &h);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  bool ok = w > 0 && h > 0 && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ);
  if (ok) {
    // Rows of BGRx are 4-byte aligned already: the stride is the width.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    ok = map.size >= bytes;
    if (ok) {
      frame->picture.SetSize(w, h);
      std::memcpy(frame->picture.Bits(), map.data, bytes);
      // The fourth byte of BGRx is not alpha, so it is reset to make the picture opaque.
      frame->picture.ResetAlpha();
    }
    gst_buffer_unmap(buffer, &map);
  }
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  const GstClockTime duration = GST_BUFFER_DURATION(buffer);
  // Without a timestamp the frame starts where the Frame passed in last ended, and without a
  // duration 40 ms is assumed: a pts of 1.2 s and no duration give 1200 to 1240.
  frame->start_ms =
      GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<int64_t>(pts / GST_MSECOND) : frame->end_ms;
  frame->end_ms =
      frame->start_ms +
      (GST_CLOCK_TIME_IS_VALID(duration) ? static_cast<int64_t>(duration / GST_MSECOND) : 40);
  gst_sample_unref(sample);
  if (!ok) error_ = "a picture of the clip cannot be read";
  return ok;
}

}  // namespace showexport
