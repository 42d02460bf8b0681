// GStreamer's headers come before Qt's: GLib uses names that Qt defines as keywords.
#include <gst/gst.h>

#include "sound/MediaProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace sound {
namespace {

constexpr const char* kAllStreamsKnown = "slidesaver-probe-all-streams";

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

// Streaming thread: tells the waiting thread through the bus, which carries the ordering
// between the threads; nothing of ours is shared with the streaming threads.
void NoMorePads(GstElement* decoder, gpointer) {
  gst_element_post_message(
      decoder,
      gst_message_new_application(GST_OBJECT(decoder), gst_structure_new_empty(kAllStreamsKnown)));
}

// The largest picture among the decoder's exposed streams, as any could be played.
QSize LargestPicture(GstElement* decoder) {
  QSize largest;
  GstIterator* pads = gst_element_iterate_src_pads(decoder);
  GValue item = G_VALUE_INIT;
  for (bool done = false; !done;) {
    switch (gst_iterator_next(pads, &item)) {
      case GST_ITERATOR_OK: {
        GstCaps* caps = gst_pad_get_current_caps(GST_PAD(g_value_get_object(&item)));
        int width = 0, height = 0;
        if (PictureSize(caps, &width, &height) &&
            qint64{width} * height > qint64{largest.width()} * largest.height()) {
          largest = QSize(width, height);
        }
        if (caps) gst_caps_unref(caps);
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(pads);
        largest = QSize();
        break;
      default:
        done = true;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(pads);
  return largest;
}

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
  g_object_set(decoder, "uri", uri, nullptr);
  g_free(uri);
  g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(AutoplugContinue), nullptr);
  g_signal_connect(decoder, "no-more-pads", G_CALLBACK(NoMorePads), nullptr);
  gst_bin_add(GST_BIN(pipeline), decoder);
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  // The streams are exposed, not played: the pipeline never prerolls, so the wait ends when
  // every stream is known, on an error, or at the time limit.
  GstBus* bus = gst_element_get_bus(pipeline);
  QElapsedTimer clock;
  clock.start();
  for (bool waiting = true; waiting && clock.elapsed() < timeout_ms;) {
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_MSECOND,
        static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
    if (!message) continue;
    const GstStructure* s = gst_message_get_structure(message);
    waiting = GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION &&
              !(s && gst_structure_has_name(s, kAllStreamsKnown));
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  // Read before the pipeline stops: stopping takes the streams away.
  const QSize size = LargestPicture(decoder);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return size;
}

}  // namespace sound
