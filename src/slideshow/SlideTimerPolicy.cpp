/*
 * Decides how the slide timer is set at the show's start, after each later slide and after a
 * transition, using a snapshot of the show's state. Start is the shared step: it records whether
 * the timer must wait for a movie's first frame. MovieShown reports that flag once and clears it.
 * The free functions fill the snapshot with the shown slide's interval and whether the show's only
 * item is a Flash movie.
 */
#include "slideshow/SlideTimerPolicy.h"

#include "slideshow/ItemKind.h"
#include "slideshow/SlideInterval.h"

namespace slideshow {

using Action = TimerArming::Action;

TimerArming SlideTimerPolicy::Start(const SlideTimerState& state) {
  waits_for_movie_ = state.movie_unseen;
  return {state.movie_unseen ? Action::kStartAtMovieFrame : Action::kStart,
          state.slide_interval_ms};
}

TimerArming SlideTimerPolicy::AtShowStart(const SlideTimerState& state, bool desktop_start) {
  // An empty show stops the timer. A desktop start fires after 1 ms whatever else holds.
  if (state.item_count <= 0) return {Action::kStop, std::nullopt};
  if (desktop_start) return {Action::kStart, 1};
  // A single slide stays for good, unless it is a movie, which replays.
  bool on = state.item_count != 1 || state.only_item_is_movie;
  // A paused presentation or a playing clip stops the timer, but the interval is still returned so
  // a later start uses it.
  if (state.presentation_paused || state.video_playing) on = false;
  if (!on) return {Action::kStop, state.slide_interval_ms};
  return Start(state);
}

TimerArming SlideTimerPolicy::AfterSlide(const SlideTimerState& state) {
  const bool off = state.item_count <= 1 || state.preview || state.video_playing ||
                   state.transition_busy || state.presentation_paused;
  // A single movie replays whatever else holds.
  if (off && !(state.item_count == 1 && state.only_item_is_movie)) {
    // kKeep leaves the timer stopped by its tick and only updates the interval.
    return {Action::kKeep, state.slide_interval_ms};
  }
  return Start(state);
}

TimerArming SlideTimerPolicy::AfterTransition(const SlideTimerState& state) {
  // A paused presentation leaves the timer alone. Otherwise the timer starts with the interval the
  // tick already set.
  if (state.presentation_paused) return {Action::kKeep, std::nullopt};
  return {Action::kStart, std::nullopt};
}

bool SlideTimerPolicy::MovieShown() {
  const bool waited = waits_for_movie_;
  waits_for_movie_ = false;
  return waited;
}

int ShownSlideInterval(const std::vector<package::SlideItemRecord>& items, int shown_item,
                       int32_t seconds) {
  const bool known = shown_item >= 0 && shown_item < static_cast<int>(items.size());
  // An out-of-range shown_item passes a duration of 0, so the global seconds apply.
  return SlideInterval(known ? items[shown_item].Duration : 0, seconds);
}

bool OnlyItemIsMovie(const std::vector<package::SlideItemRecord>& items, int item_count) {
  return item_count == 1 && !items.empty() && KindOfExtension(items[0].FileExt) == ItemKind::kFlash;
}

}  // namespace slideshow
