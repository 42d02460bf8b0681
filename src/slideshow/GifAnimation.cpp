/*
 * Plays a GifAnimator's frames on a single-shot timer: LoadGif decodes the file, AnimateGif arms
 * the first tick, and each tick draws the current frame over a copy of the target's base, hands it
 * to show, then re-arms the timer with that frame's delay.
 */
#include "slideshow/GifAnimation.h"

#include <QTimer>

#include "gfx/BitmapImage.h"
#include "slideshow/BitmapHelpers.h"

namespace slideshow {

GifAnimation::GifAnimation(QObject* timer_parent) : timer_(new QTimer(timer_parent)) {
  timer_->setObjectName(QStringLiteral("GifTimer"));
  timer_->setSingleShot(true);
  // Frame delays are the picture's own timing, not a hint.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { GifTimerTimer(); });
}

GifAnimation::~GifAnimation() { timer_->stop(); }

bool GifAnimation::LoadGif(const QString& file) {
  StopGif();
  gif_frame_ = 0;
  animator_.emplace();
  if (!animator_->Load(file)) {
    animator_.reset();
    return false;
  }
  return true;
}

void GifAnimation::AnimateGif() {
  // The 1 ms start draws the first frame on a later event-loop pass, not inside this call.
  if (animator_ && animator_->FrameCount() > 1) timer_->start(1);
}

void GifAnimation::StopGif() {
  timer_->stop();
  animator_.reset();
}

void GifAnimation::GifTimerTimer() {
  timer_->stop();
  if (!animator_ || animator_->FrameCount() <= 0) return;
  const QImage frame = animator_->Frame(gif_frame_);
  // Delay belongs to the frame just decoded, so it is read before gif_frame_ advances.
  const int delay = animator_->Delay();
  if (!frame.isNull() && target_.gif_base && target_.show) {
    // A frame that cannot be drawn is skipped; the next one still comes.
    gfx::Bitmap32 cur;
    gfx::AssignFromImage(cur, frame);
    KeyOutColor(cur, target_.back_color);
    cur.SetDrawMode(gfx::DrawMode::kBlend);
    cur.SetFilter(gfx::StretchFilter::kLinear);
    gfx::Bitmap32 work = *target_.gif_base;
    work.DrawStretched(target_.item_rect, cur);
    target_.show(work);
  }
  ++gif_frame_;
  // With 3 frames, after frame 2 gif_frame_ becomes 3: a looping file wraps to 0, otherwise the
  // timer is not re-armed and frame 2 stays on screen.
  if (gif_frame_ == animator_->FrameCount() && animator_->Looping()) gif_frame_ = 0;
  if (gif_frame_ != animator_->FrameCount()) timer_->start(delay);
}

}  // namespace slideshow
