#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "package/format/Records.h"

namespace slideshow {

// The show as the slide timer's rules see it at the moment they are applied.
struct SlideTimerState {
  int item_count = 0;                // the package's ItemCount
  bool only_item_is_movie = false;   // one item, a Flash movie: it replays (OnlyItemIsMovie)
  int slide_interval_ms = 0;         // the shown slide's time (ShownSlideInterval)
  bool preview = false;              // the small preview shows no slideshow
  bool presentation_paused = false;  // a presentation whose Pause is pressed
  bool video_playing = false;        // a clip's end brings the next slide
  bool transition_busy = false;      // the transition's end re-arms the timer
  bool movie_unseen = false;         // a movie plays that has shown no frame yet
};

// What the slide timer is to do: its interval first (none: as it is), then the action.
struct TimerArming {
  enum class Action {
    kStop,
    kKeep,  // left as it is: stopped by the tick, or started meanwhile by a
            // media slide that ended while the slide loaded
    kStart,
    kStartAtMovieFrame,  // started when the movie shows its first frame
  };
  Action action = Action::kKeep;
  std::optional<int> interval_ms;

  bool operator==(const TimerArming&) const = default;
};

// The slide timer's rules: when it runs after the first slide, after each later slide and
// after a transition, for how long, and that a movie's time counts from its first frame
// on screen (the player needs a moment to start, and a short movie would end unseen). It
// holds no timer: the main window owns `Timer` and applies what these return.
// Main thread only.
class SlideTimerPolicy {
 public:
  // After the first slide of the show (a desktop start shows the first chosen slide
  // 1 ms later, whatever the show holds).
  TimerArming AtShowStart(const SlideTimerState& state, bool desktop_start);
  // After each later slide, the timer having been stopped by its tick.
  TimerArming AfterSlide(const SlideTimerState& state);
  // After a transition has ended (the interval was set by the tick that started it).
  static TimerArming AfterTransition(const SlideTimerState& state);

  // The movie has shown its first frame: true when the timer waited for it and starts now.
  bool MovieShown();
  // The timer was stopped (a tick, Pause, a suspension): nothing waits for the movie.
  void TimerStopped() { waits_for_movie_ = false; }
  bool WaitsForMovie() const { return waits_for_movie_; }

 private:
  TimerArming Start(const SlideTimerState& state);

  bool waits_for_movie_ = false;
};

// Milliseconds the shown slide stays: its own Duration when it is a known item, else the
// global seconds (see SlideInterval).
int ShownSlideInterval(const std::vector<package::SlideItemRecord>& items, int shown_item,
                       int32_t seconds);

// The show holds one item (item_count, the package's ItemCount) and it is a Flash movie.
bool OnlyItemIsMovie(const std::vector<package::SlideItemRecord>& items, int item_count);

}  // namespace slideshow
