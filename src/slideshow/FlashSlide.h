#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <string>

#include "base/Result.h"
#include "package/format/Records.h"
#include "platform/FlashControl.h"

class QObject;
class QTimer;
class QWidget;

namespace slideshow {

// A Flash movie as the current slide: played by a FlashControl in the display panel,
// sized and placed by the slide's sizing mode, watched by FlashTimer for its end. The
// slide's backdrop and logo around the panel are the caller's. Main thread.
class FlashSlide {
 public:
  struct Environment {
    QWidget* panel = nullptr;  // the display panel the movie plays in
    std::function<std::unique_ptr<platform::FlashControl>(QWidget*)> create_control;
    std::function<void()> next_slide_now;    // the slide timer at 1 ms
    std::function<void()> repaint_displays;  // the slide displays behind the panel
    std::function<void()> movie_shown;       // the playing movie's first frame is on screen
    std::function<int(int)> random;
    QSize screen;  // the primary screen
  };

  FlashSlide(Environment env, QObject* timer_parent);
  ~FlashSlide();

  // Plays `movie` for slide `item` in sizing mode `mode`. A negative Duration becomes one
  // day in `item`; unless it was -2 the end of the movie moves the show on. With
  // exit_mouse_move the panel is disabled so that the mouse over the movie reaches the
  // exit rules. An error when the movie cannot be played (nothing stays shown).
  base::Status StartFlashSlide(package::SlideItemRecord& item, int mode, const std::string& movie,
                               bool exit_mouse_move);
  // Every 100 ms while a watched movie plays: once it has stopped, the next slide comes.
  void FlashTimerTimer();
  // Before the next slide: stops the movie and hides the panel. The player stays for a
  // later movie.
  void CloseAndStopFlash();
  // Once the slide after the current one is known: a coming movie gets the player going
  // ahead (its first frame then shows soon after the slide change); otherwise a player that
  // plays nothing is let go, so that it holds no memory during the other slides.
  void PrepareFor(bool coming_is_flash, bool exit_mouse_move);

  bool FlashPlaying() const { return playing_; }
  // The playing movie's first frame has reached the screen.
  bool MovieShown() const { return shown_; }
  QTimer* FlashTimer() const { return timer_; }
  platform::FlashControl* FlashControl() const { return control_.get(); }

 private:
  bool EnsureControl();

  Environment env_;
  QTimer* timer_;
  std::unique_ptr<platform::FlashControl> control_;
  bool playing_ = false;
  bool shown_ = false;
};

// The Duration a Flash slide keeps while it plays: negative values mean one day.
constexpr int32_t kFlashNoEnd = -2;
constexpr int32_t kOneDaySeconds = 86400;

}  // namespace slideshow
