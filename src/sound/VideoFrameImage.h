#pragma once

#include <QImage>

class QVideoFrame;

namespace sound {

// A decoded video frame as a picture (QImage::Format_RGB32), converted on the processor.
// Qt's own conversion sets up an OpenGL context on first use, which under a software
// renderer costs a shader compile at the first clip of a run. The planar and packed YUV
// layouts GStreamer hands over (4:2:0, 4:2:2, 4:4:4, semi-planar) and the 32-bit RGB ones are
// converted here, with the frame's colour matrix (BT.601 or BT.709) and range; anything
// else goes through Qt. Null for a frame that cannot be read. Any thread.
QImage VideoFrameImage(const QVideoFrame& frame);

}  // namespace sound
