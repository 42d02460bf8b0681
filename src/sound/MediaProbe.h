#pragma once

#include <QSize>
#include <QString>

namespace sound {

// The picture size a media file's headers declare, read by GStreamer's demuxers and
// parsers without plugging a decoder, so that a clip of giant frames can be turned away
// before it costs gigabytes (GStreamer's discoverer decodes a frame). Empty when the file has no
// video stream, declares no size, or cannot be read within `timeout_ms`. Any thread.
QSize ProbeVideoSize(const QString& path, int timeout_ms = 5000);

}  // namespace sound
