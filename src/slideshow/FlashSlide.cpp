/*
 * Drives one Flash movie slide. StartFlashSlide sets the movie, checks its header and frame size,
 * places and shows the panel, and starts playing. A 100 ms timer polls for the movie's stop to
 * move the show on, and CloseAndStopFlash ends the slide. EnsureControl creates the FlashControl
 * lazily and it is kept across movies, while PrepareFor either gets it going for a coming movie or
 * releases it. playing_ gates both the timer and the shown handler, so neither acts once the movie
 * is stopped.
 */
#include "slideshow/FlashSlide.h"

#include <QTimer>
#include <QWidget>
#include <string>

#include "slideshow/DisplayPanel.h"
#include "slideshow/SwfHeader.h"

namespace slideshow {
namespace {

constexpr int kFlashTimerIntervalMs = 100;

}  // namespace

FlashSlide::FlashSlide(Environment env, QObject* timer_parent)
    : env_(std::move(env)), timer_(new QTimer(timer_parent)) {
  timer_->setObjectName(QStringLiteral("FlashTimer"));
  timer_->setInterval(kFlashTimerIntervalMs);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { FlashTimerTimer(); });
}

FlashSlide::~FlashSlide() {
  timer_->stop();
  control_.reset();
}

base::Status FlashSlide::StartFlashSlide(package::SlideItemRecord& item, int mode,
                                         const std::string& movie, bool exit_mouse_move) {
  if (exit_mouse_move) env_.panel->setEnabled(false);  // never enabled again in the run
  if (!EnsureControl()) return base::Status::Error("no Flash player");
  // The movie is set before its header is read, which is why both failure paths below reset it to
  // none.
  control_->SetMovie(QString::fromStdString(movie));

  const std::optional<SwfFrameSize> size = ReadSwfFrameSize(movie);
  if (!size || !SwfHeaderComplete(movie)) {
    // No player could start it: its slide ends now rather than when the player gives up.
    control_->SetMovie(QStringLiteral("none"));
    return base::Status::Error("the movie's header cannot be read");
  }
  if (MediaFrameTooLarge(size->width, size->height, env_.screen.width(), env_.screen.height())) {
    control_->SetMovie(QStringLiteral("none"));
    return base::Status::Error("the movie's frames (" + std::to_string(size->width) + " x " +
                               std::to_string(size->height) + ") are too large to show");
  }
  const gfx::Rect r = PlaceDisplayPanel(mode, {0, 0, size->width, size->height},
                                        env_.screen.width(), env_.screen.height(), env_.random);
  env_.panel->setGeometry(r.Left, r.Top, r.Width(), r.Height());
  env_.panel->show();
  env_.panel->raise();
  playing_ = true;
  shown_ = false;
  // A Duration of -2 means unwatched: the movie stopping never ends the slide. Any other value is
  // watched.
  if (item.Duration != kFlashNoEnd) timer_->start();
  // This runs after the timer decision, which needs the original -2. For example, -1 and -2 both
  // become 86400 seconds.
  if (item.Duration < 0) item.Duration = kOneDaySeconds;
  control_->Play();
  return base::Status::Ok();
}

bool FlashSlide::EnsureControl() {
  if (!control_ && env_.create_control) {
    control_ = env_.create_control(env_.panel);
    if (control_) {
      control_->SetMenu(false);
      // Registered once, when the control is made; playing_ keeps a late first frame of a stopped
      // movie from being reported as shown.
      control_->SetShownHandler([this] {
        if (!playing_) return;
        shown_ = true;
        if (env_.movie_shown) env_.movie_shown();
      });
    }
  }
  return control_ != nullptr;
}

void FlashSlide::PrepareFor(bool coming_is_flash, bool exit_mouse_move) {
  if (coming_is_flash) {
    if (exit_mouse_move) env_.panel->setEnabled(false);
    if (EnsureControl()) control_->Prepare();
  } else if (!playing_ && control_) {
    control_->Release();
  }
}

void FlashSlide::FlashTimerTimer() {
  // IsPlaying is polled rather than waiting for an end event; the next-slide call repeats on each
  // tick while playing_ stays set and the movie is stopped.
  if (!playing_ || !control_ || control_->IsPlaying()) return;
  if (env_.next_slide_now) env_.next_slide_now();
  if (env_.repaint_displays) env_.repaint_displays();
}

void FlashSlide::CloseAndStopFlash() {
  if (control_) {
    control_->Stop();
    control_->SetMovie(QStringLiteral("none"));
  }
  env_.panel->hide();
  playing_ = false;
  timer_->stop();
}

}  // namespace slideshow
