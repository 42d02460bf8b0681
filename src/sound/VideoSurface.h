#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace sound {

// Shows the frames of a video sink, stretched over the whole widget, drawn by the
// processor like every other picture of the show: no OpenGL context, so no shader compile
// under a software renderer. It stays hidden until a frame comes and hides again when
// cleared, so that several players may each keep one in the same panel. Main thread.
class VideoSurface : public QWidget {
  Q_OBJECT

 public:
  VideoSurface(QVideoSink* sink, QWidget* parent);

  // Forgets the frame shown and hides; frames that come afterwards (one still on its way
  // from the closed media) are ignored until Accept.
  void Clear();
  void Accept() { accepting_ = true; }
  // Traces the next frame that is painted, as the clip's first on screen.
  void TraceNextPaint() { trace_next_paint_ = true; }
  // The frames painted since construction (a frame is painted once however often the
  // widget is).
  int64_t FramesPainted() const { return frames_painted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FrameChanged(const QVideoFrame& frame);

  QVideoFrame frame_;  // the newest frame, converted when painted
  QImage image_;       // the last frame converted
  bool converted_ = false;
  bool accepting_ = true;
  bool trace_next_paint_ = false;
  int64_t frames_painted_ = 0;
};

}  // namespace sound
