#pragma once

#include <QSize>
#include <QString>

namespace sound {

// The picture size a media file's headers declare, read by GStreamer's discoverer from the
// container and the stream parsers before anything is decoded, so that a clip of giant
// frames can be turned away before it costs gigabytes. Empty when the file has no video
// stream, declares no size, or cannot be read within `timeout_ms`. Any thread.
QSize ProbeVideoSize(const QString& path, int timeout_ms = 5000);

}  // namespace sound
