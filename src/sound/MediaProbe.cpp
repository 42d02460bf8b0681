// GStreamer's headers come before Qt's: GLib uses names that Qt defines as keywords.
#include <gst/gst.h>

#include "sound/MediaProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>

namespace sound {
namespace {

struct ProbeState {
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<bool> all_pads{false};
};

bool PictureSize(const GstCaps* caps, int* width, int* height) {
  if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  const char* name = gst_structure_get_name(s);
  const bool picture = g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/");
  return picture && gst_structure_get_int(s, "width", width) &&
         gst_structure_get_int(s, "height", height) && *width > 0 && *height > 0;
}

// Streaming thread: a stream whose caps already tell its picture's size (or a sound) goes
// no further, so no decoder is ever plugged; a container or a stream without a size yet
// gets its demuxer or parser.
gboolean AutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer) {
  int width = 0, height = 0;
  if (PictureSize(caps, &width, &height)) return FALSE;
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  return !g_str_has_prefix(gst_structure_get_name(s), "audio/");
}

// Streaming thread: the largest picture among the streams counts, as any could be played.
void PadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* state = static_cast<ProbeState*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  int width = 0, height = 0;
  if (PictureSize(caps, &width, &height) &&
      qint64{width} * height > qint64{state->width.load()} * state->height.load()) {
    state->width = width;
    state->height = height;
  }
  if (caps) gst_caps_unref(caps);
}

void NoMorePads(GstElement*, gpointer data) { static_cast<ProbeState*>(data)->all_pads = true; }

}  // namespace

QSize ProbeVideoSize(const QString& path, int timeout_ms) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return {};
  if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return {};
  gchar* uri = gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr);
  if (!uri) return {};
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
  if (!pipeline || !decoder) {
    if (decoder) gst_object_unref(decoder);
    if (pipeline) gst_object_unref(pipeline);
    g_free(uri);
    return {};
  }
  ProbeState state;
  g_object_set(decoder, "uri", uri, nullptr);
  g_free(uri);
  g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(AutoplugContinue), &state);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(PadAdded), &state);
  g_signal_connect(decoder, "no-more-pads", G_CALLBACK(NoMorePads), &state);
  gst_bin_add(GST_BIN(pipeline), decoder);
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  // The streams are exposed, not played: the pipeline never prerolls, so the wait ends when
  // every stream is known, on an error, or at the time limit.
  GstBus* bus = gst_element_get_bus(pipeline);
  QElapsedTimer clock;
  clock.start();
  while (!state.all_pads && clock.elapsed() < timeout_ms) {
    if (GstMessage* error = gst_bus_timed_pop_filtered(bus, 20 * GST_MSECOND, GST_MESSAGE_ERROR)) {
      gst_message_unref(error);
      break;
    }
  }
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  if (state.width <= 0 || state.height <= 0) return {};
  return QSize(state.width, state.height);
}

}  // namespace sound
