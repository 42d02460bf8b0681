// GStreamer's headers come before Qt's: GLib uses names that Qt defines as keywords.
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include "sound/MediaProbe.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace sound {
namespace {

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

}  // namespace

QSize ProbeVideoSize(const QString& path, int timeout_ms) {
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) return {};
  if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return {};
  GError* error = nullptr;
  GObjectPtr<GstDiscoverer> discoverer(
      gst_discoverer_new(static_cast<GstClockTime>(timeout_ms) * GST_MSECOND, &error));
  g_clear_error(&error);
  if (!discoverer) return {};
  gchar* uri = gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), &error);
  g_clear_error(&error);
  if (!uri) return {};
  GObjectPtr<GstDiscovererInfo> info(gst_discoverer_discover_uri(discoverer.get(), uri, &error));
  g_clear_error(&error);
  g_free(uri);
  if (!info) return {};
  QSize size;
  GList* streams = gst_discoverer_info_get_video_streams(info.get());
  for (GList* s = streams; s; s = s->next) {
    auto* video = GST_DISCOVERER_VIDEO_INFO(s->data);
    const QSize stream(static_cast<int>(gst_discoverer_video_info_get_width(video)),
                       static_cast<int>(gst_discoverer_video_info_get_height(video)));
    // The largest stream counts: any of them could be the one played.
    if (stream.width() * static_cast<qint64>(stream.height()) >
        size.width() * static_cast<qint64>(size.height())) {
      size = stream;
    }
  }
  gst_discoverer_stream_info_list_free(streams);
  return size;
}

}  // namespace sound
