#include "slideshow/VideoSlide.h"

#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "package/TempFiles.h"
#include "platform/Trace.h"
#include "slideshow/DisplayPanel.h"

namespace slideshow {
namespace {

// How often a playing clip is looked at; a failure shows within this of its limit.
constexpr int kWatchIntervalMs = 250;

void Report(const QString& what) {
  platform::Trace(QStringLiteral("video clip ended: ") + what);
  std::fprintf(stderr, "slidesaver: video clip: %s, skipped\n", what.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

VideoSlide::VideoSlide(Environment env, sound::MediaControl& player)
    : env_(std::move(env)),
      main_player_(player),
      player_(&main_player_),
      watch_(std::make_unique<QTimer>()) {
  watch_->setObjectName(QStringLiteral("VideoWatchTimer"));
  watch_->setInterval(kWatchIntervalMs);
  QObject::connect(watch_.get(), &QTimer::timeout, watch_.get(), [this] { WatchTimerTimer(); });
}

VideoSlide::~VideoSlide() { watch_->stop(); }

void VideoSlide::StopPlayer() {
  player_->SetNotify(nullptr);
  player_->Close();
  watch_->stop();
}

void VideoSlide::UsePlayer(std::unique_ptr<sound::MediaControl> player) {
  if (clip_player_) clip_player_->Release();
  clip_player_ = std::move(player);
  player_ = clip_player_ ? clip_player_.get() : &main_player_;
}

base::Status VideoSlide::StartVideoSlide(int mode, const std::string& clip, bool mute) {
  StopPlayer();
  UsePlayer(nullptr);
  // The panel stays the player's display from clip to clip (hidden in between): it must be
  // set before the clip is opened.
  player_->SetDisplay(env_.panel);
  player_->SetFileName(QString::fromStdString(clip));
  // Decoding one frame of a giant clip would take gigabytes and seconds: its headers tell
  // the size first.
  const QSize declared = player_->DeclaredVideoSize();
  if (!declared.isEmpty() && MediaFrameTooLarge(declared.width(), declared.height(),
                                                env_.screen.width(), env_.screen.height())) {
    return base::Status::Error(QStringLiteral("the clip's frames (%1 x %2) are too large to show")
                                   .arg(declared.width())
                                   .arg(declared.height())
                                   .toStdString());
  }
  env_.panel->setEnabled(false);  // the mouse over the clip reaches the exit rules
  // The display is placed and shown before the player starts decoding, so that the clip's
  // first frame finds it ready.
  if (!declared.isEmpty()) PlacePanel(mode, declared);
  if (!player_->Open()) {
    player_->Release();
    env_.panel->hide();
    const QString why = player_->ErrorString();
    return base::Status::Error(why.isEmpty() ? std::string("the clip cannot be opened")
                                             : why.toStdString());
  }
  return PlayOpenClip(mode, declared, mute);
}

base::Status VideoSlide::StartVideoSlide(int mode, PreparedClip clip, bool mute) {
  StopPlayer();
  UsePlayer(std::move(clip.player));
  env_.panel->setEnabled(false);
  // Placed as an unprepared clip would be, so that the random modes draw alike.
  if (!clip.declared.isEmpty()) PlacePanel(mode, clip.declared);
  base::Status played = PlayOpenClip(mode, clip.declared, mute);
  if (!played.ok()) package::DeleteTempFile(clip.file);
  return played;
}

base::Status VideoSlide::PlayOpenClip(int mode, const QSize& declared, bool mute) {
  // The clip's own size, known once it has loaded; a file without a picture (or one the
  // player cannot decode) is no slide.
  const QSize size = player_->VideoSize();
  if (size.isEmpty()) {
    player_->Release();
    env_.panel->hide();
    const QString why = player_->ErrorString();
    return base::Status::Error(why.isEmpty() ? std::string("the clip has no picture")
                                             : why.toStdString());
  }
  platform::Trace(
      QStringLiteral("video clip loaded: %1 x %2").arg(size.width()).arg(size.height()));
  if (size != declared) PlacePanel(mode, size);
  player_->SetVolume(mute ? 0.0f : 1.0f);
  player_->SetNotify([this](sound::NotifyCode code) { MPlayNotify(code); });
  player_->Play();
  playing_ = true;
  StartWatch();
  return base::Status::Ok();
}

void VideoSlide::PlacePanel(int mode, const QSize& size) {
  const gfx::Rect r = PlaceDisplayPanel(mode, {0, 0, size.width(), size.height()},
                                        env_.screen.width(), env_.screen.height(), env_.random);
  panel_rect_ = QRect(r.Left, r.Top, r.Width(), r.Height());
  env_.panel->setGeometry(panel_rect_);
  player_->SetDisplayRect(QRect(QPoint(0, 0), panel_rect_.size()));
  env_.panel->show();
  env_.panel->raise();
}

void VideoSlide::StartWatch() {
  last_frames_ = player_->FramesShown();
  last_position_ = player_->Position();
  picture_shown_ = false;
  since_play_.start();
  since_progress_.start();
  watch_->start();
}

void VideoSlide::WatchTimerTimer() {
  if (!playing_) {
    watch_->stop();
    return;
  }
  const int64_t frames = player_->FramesShown();
  const int64_t position = player_->Position();
  if (frames != last_frames_ || position != last_position_) {
    last_frames_ = frames;
    last_position_ = position;
    since_progress_.start();
  }
  if (frames > 0 && !picture_shown_) {
    picture_shown_ = true;
    if (env_.picture_shown) env_.picture_shown();
  }
  QString failure;
  if (frames == 0 && since_play_.elapsed() >= env_.first_frame_ms) {
    failure = QStringLiteral("no picture %1 ms after it started").arg(env_.first_frame_ms);
  } else if (since_progress_.elapsed() >= env_.stall_ms) {
    failure = QStringLiteral("no progress for %1 ms").arg(env_.stall_ms);
  }
  if (failure.isEmpty()) return;
  Report(failure);
  player_->SetNotify(nullptr);
  End(sound::NotifyCode::kFailure);
}

void VideoSlide::MPlayNotify(sound::NotifyCode code) {
  if (code == sound::NotifyCode::kFailure && playing_) {
    const QString why = player_->ErrorString();
    Report(why.isEmpty() ? QStringLiteral("the player failed") : why);
  }
  End(code);
}

void VideoSlide::End(sound::NotifyCode code) {
  if (code == sound::NotifyCode::kAborted) return;
  if (!playing_) {
    player_->Release();
    return;
  }
  const bool single = env_.single_slide && env_.single_slide();
  if (single && code == sound::NotifyCode::kSuccessful) {
    player_->Rewind();
    player_->Play();
    StartWatch();
    return;
  }
  Finish();
  // A single clip that failed would only fail again: the backdrop stays.
  if (!single && env_.next_slide_now) env_.next_slide_now();
}

void VideoSlide::CloseVideo() {
  player_->SetNotify(nullptr);
  Finish();
}

void VideoSlide::Finish() {
  watch_->stop();
  const std::string file = player_->FileName().toStdString();
  player_->Release();
  env_.panel->hide();
  if (!file.empty()) package::DeleteTempFile(file);
  playing_ = false;
}

}  // namespace slideshow
