#include "slideshow/VideoSlide.h"

#include <QWidget>

#include "package/TempFiles.h"
#include "platform/Trace.h"
#include "slideshow/DisplayPanel.h"

namespace slideshow {

VideoSlide::VideoSlide(Environment env, sound::MediaControl& player)
    : env_(std::move(env)), player_(player) {}

bool VideoSlide::StartVideoSlide(int mode, const std::string& clip, bool mute, std::string* error) {
  player_.SetNotify(nullptr);
  player_.Close();
  // The panel stays the player's display from clip to clip (hidden in between): it must be
  // set before the clip is opened, and a new one would cost time at every clip.
  player_.SetDisplay(env_.panel);
  player_.SetFileName(QString::fromStdString(clip));
  if (!player_.Open()) {
    const QString why = player_.ErrorString();
    if (error)
      *error = why.isEmpty() ? std::string("the clip cannot be opened") : why.toStdString();
    return false;
  }
  // The clip's own size, known once it has loaded; a file without a picture (or one the
  // player cannot decode) is no slide.
  const QSize size = player_.VideoSize();
  if (size.isEmpty()) {
    player_.Close();
    if (error) {
      const QString why = player_.ErrorString();
      *error = why.isEmpty() ? std::string("the clip has no picture") : why.toStdString();
    }
    return false;
  }
  platform::Trace(
      QStringLiteral("video clip loaded: %1 x %2").arg(size.width()).arg(size.height()));
  env_.panel->setEnabled(false);  // the mouse over the clip reaches the exit rules
  const gfx::Rect r = PlaceDisplayPanel(mode, {0, 0, size.width(), size.height()},
                                        env_.screen.width(), env_.screen.height(), env_.random);
  panel_rect_ = QRect(r.Left, r.Top, r.Width(), r.Height());
  env_.panel->setGeometry(panel_rect_);
  player_.SetDisplayRect(QRect(QPoint(0, 0), panel_rect_.size()));
  player_.SetVolume(mute ? 0.0f : 1.0f);
  player_.SetNotify([this](sound::NotifyCode code) { MPlayNotify(code); });
  player_.Play();
  env_.panel->show();
  env_.panel->raise();
  playing_ = true;
  return true;
}

void VideoSlide::MPlayNotify(sound::NotifyCode code) {
  if (code == sound::NotifyCode::kAborted) return;
  if (!playing_) {
    player_.Close();
    return;
  }
  const bool single = env_.single_slide && env_.single_slide();
  if (single && code == sound::NotifyCode::kSuccessful) {
    player_.Rewind();
    player_.Play();
    return;
  }
  Finish();
  // A single clip that failed would only fail again: the backdrop stays.
  if (!single && env_.next_slide_now) env_.next_slide_now();
}

void VideoSlide::CloseVideo() {
  player_.SetNotify(nullptr);
  Finish();
}

void VideoSlide::Finish() {
  const std::string file = player_.FileName().toStdString();
  player_.Close();
  env_.panel->hide();
  if (!file.empty()) package::DeleteTempFile(file);
  playing_ = false;
}

}  // namespace slideshow
