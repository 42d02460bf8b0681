#include "sound/VideoSurface.h"

#include <QPainter>
#include <QVideoSink>

#include "platform/Trace.h"
#include "sound/VideoFrameImage.h"

namespace sound {

VideoSurface::VideoSurface(QVideoSink* sink, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VideoSurface"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Input over the clip goes to the panel and from there to the exit rules.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  // Queued when the sink speaks from a streaming thread: the frame is only kept here.
  connect(sink, &QVideoSink::videoFrameChanged, this,
          [this](const QVideoFrame& frame) { FrameChanged(frame); });
}

void VideoSurface::Clear() {
  frame_ = QVideoFrame();
  image_ = QImage();
  converted_ = false;
  accepting_ = false;
  hide();
}

void VideoSurface::FrameChanged(const QVideoFrame& frame) {
  if (!frame.isValid() || !accepting_) return;
  frame_ = frame;
  converted_ = false;
  if (isHidden()) {
    show();
    raise();
  }
  update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
  if (!converted_ && frame_.isValid()) {
    // Converted at paint time: frames that come faster than the screen shows them cost
    // nothing.
    const QImage image = VideoFrameImage(frame_);
    if (!image.isNull()) {
      image_ = image;
      ++frames_painted_;
    }
    converted_ = true;
    frame_ = QVideoFrame();  // the decoder may reuse its buffer
  }
  QPainter painter(this);
  if (image_.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image_);
  if (trace_next_paint_) {
    trace_next_paint_ = false;
    platform::Trace(QStringLiteral("video frame shown"));
  }
}

}  // namespace sound
