/*
 * Checks SlideTimerPolicy, which turns a SlideTimerState snapshot into a TimerArming. A
 * TimerArming is an action (start, keep, stop, or start once a movie's first frame shows) plus an
 * optional interval; an empty interval leaves the timer's own one. Tables of named cases cover the
 * moment after a slide, the show's start and the end of a transition. A policy object also
 * remembers that it waits for a movie frame: MovieShown consumes that wait once, and TimerStopped
 * clears it. ShownSlideInterval and OnlyItemIsMovie derive the interval and the single-movie flag
 * from the item records.
 */
#include "slideshow/SlideTimerPolicy.h"

#include <gtest/gtest.h>

#include <string>

namespace slideshow {
namespace {

using Action = TimerArming::Action;

// A show of `count` pictures of 5 s on screen, nothing else going on.
SlideTimerState Show(int count) {
  SlideTimerState s;
  s.item_count = count;
  s.slide_interval_ms = 5000;
  return s;
}

// The state is taken by value and one bool member is set through a pointer to member, so calls
// nest to set two flags and the argument is never changed.
SlideTimerState With(SlideTimerState s, bool SlideTimerState::*flag) {
  s.*flag = true;
  return s;
}

struct Case {
  const char* name;
  SlideTimerState state;
  TimerArming expected;
};

TEST(SlideTimerPolicyTest, AfterASlideTheTimerRunsOnlyWhenNothingElseBringsTheNextOne) {
  const Case cases[] = {
      {"a show of pictures", Show(3), {Action::kStart, 5000}},
      {"one picture stays", Show(1), {Action::kKeep, 5000}},
      {"no slides", Show(0), {Action::kKeep, 5000}},
      {"the preview", With(Show(3), &SlideTimerState::preview), {Action::kKeep, 5000}},
      {"a clip's end brings the next slide",
       With(Show(3), &SlideTimerState::video_playing),
       {Action::kKeep, 5000}},
      {"a transition's end re-arms it",
       With(Show(3), &SlideTimerState::transition_busy),
       {Action::kKeep, 5000}},
      {"a paused presentation",
       With(Show(3), &SlideTimerState::presentation_paused),
       {Action::kKeep, 5000}},
      {"a movie counts from its first frame",
       With(Show(3), &SlideTimerState::movie_unseen),
       {Action::kStartAtMovieFrame, 5000}},
      {"a single movie replays",
       With(Show(1), &SlideTimerState::only_item_is_movie),
       {Action::kStart, 5000}},
      {"a single movie replays even when paused",
       With(With(Show(1), &SlideTimerState::only_item_is_movie),
            &SlideTimerState::presentation_paused),
       {Action::kStart, 5000}},
  };
  for (const Case& c : cases) {
    SlideTimerPolicy policy;
    const TimerArming got = policy.AfterSlide(c.state);
    EXPECT_EQ(got.action, c.expected.action) << c.name;
    EXPECT_EQ(got.interval_ms, c.expected.interval_ms) << c.name;
    // The policy waits for a movie frame exactly when it answered kStartAtMovieFrame; every other
    // answer leaves it not waiting.
    EXPECT_EQ(policy.WaitsForMovie(), c.expected.action == Action::kStartAtMovieFrame) << c.name;
  }
}

TEST(SlideTimerPolicyTest, AtTheShowsStartTheFirstSlideArmsTheTimer) {
  const Case cases[] = {
      {"a show of pictures", Show(3), {Action::kStart, 5000}},
      {"no slides: off, interval untouched", Show(0), {Action::kStop, std::nullopt}},
      {"one picture stays", Show(1), {Action::kStop, 5000}},
      {"a single movie replays",
       With(Show(1), &SlideTimerState::only_item_is_movie),
       {Action::kStart, 5000}},
      {"a paused presentation",
       With(Show(3), &SlideTimerState::presentation_paused),
       {Action::kStop, 5000}},
      {"a single movie paused",
       With(With(Show(1), &SlideTimerState::only_item_is_movie),
            &SlideTimerState::presentation_paused),
       {Action::kStop, 5000}},
      {"a clip first", With(Show(3), &SlideTimerState::video_playing), {Action::kStop, 5000}},
      {"a movie first",
       With(Show(3), &SlideTimerState::movie_unseen),
       {Action::kStartAtMovieFrame, 5000}},
  };
  for (const Case& c : cases) {
    SlideTimerPolicy policy;
    // false is the normal start; the loop below passes true for the moment the desktop shows.
    const TimerArming got = policy.AtShowStart(c.state, false);
    EXPECT_EQ(got.action, c.expected.action) << c.name;
    EXPECT_EQ(got.interval_ms, c.expected.interval_ms) << c.name;
  }
  // The desktop shows for a moment, whatever the count, the pause or a clip say.
  for (const SlideTimerState& s : {Show(1), With(Show(3), &SlideTimerState::presentation_paused),
                                   With(Show(3), &SlideTimerState::video_playing)}) {
    SlideTimerPolicy policy;
    // A 1 ms interval starts the timer almost at once, yet with zero slides the timer is still
    // stopped, as checked below.
    EXPECT_EQ(policy.AtShowStart(s, true), (TimerArming{Action::kStart, 1}));
  }
  SlideTimerPolicy policy;
  EXPECT_EQ(policy.AtShowStart(Show(0), true), (TimerArming{Action::kStop, std::nullopt}));
}

TEST(SlideTimerPolicyTest, AfterATransitionItRunsOnWithTheTickIntervalUnlessPaused) {
  // AfterTransition is static, so it keeps no waiting state. Its empty interval keeps the tick
  // interval already set.
  EXPECT_EQ(SlideTimerPolicy::AfterTransition(Show(3)),
            (TimerArming{Action::kStart, std::nullopt}));
  EXPECT_EQ(SlideTimerPolicy::AfterTransition(With(Show(3), &SlideTimerState::presentation_paused)),
            (TimerArming{Action::kKeep, std::nullopt}));
}

TEST(SlideTimerPolicyTest, AMoviesFirstFrameStartsTheTimerOnlyWhileItWaits) {
  const SlideTimerState movie = With(Show(3), &SlideTimerState::movie_unseen);
  SlideTimerPolicy policy;
  EXPECT_FALSE(policy.MovieShown()) << "nothing waited";
  ASSERT_EQ(policy.AfterSlide(movie).action, Action::kStartAtMovieFrame);
  // MovieShown answers true only for the first frame after a wait and then clears the wait, so a
  // second frame does not restart the timer.
  EXPECT_TRUE(policy.MovieShown());
  EXPECT_FALSE(policy.MovieShown()) << "once";

  // A tick, Pause or a suspension stops the timer before the frame: it stays off.
  ASSERT_EQ(policy.AfterSlide(movie).action, Action::kStartAtMovieFrame);
  // TimerStopped clears the wait, so a frame that arrives after the timer was stopped no longer
  // starts it.
  policy.TimerStopped();
  EXPECT_FALSE(policy.MovieShown());
}

TEST(SlideTimerPolicyTest, TheShownSlidesOwnDurationOrTheGlobalSeconds) {
  std::vector<package::SlideItemRecord> items(3);
  items[1].Duration = 12;
  items[2].Duration = -1;  // a movie's "until it ends": the global time
  struct IntervalCase {
    int shown;
    int expected;
  };
  // Index 1 has 12 s, which gives 12000 ms. A zero or -1 duration, and the indices -1 and 3 that
  // lie outside the three records, all fall back to 5 s times 1000.
  for (const IntervalCase& c :
       {IntervalCase{1, 12000}, IntervalCase{0, 5000}, IntervalCase{2, 5000},
        IntervalCase{-1, 5000}, IntervalCase{3, 5000}}) {
    EXPECT_EQ(ShownSlideInterval(items, c.shown, 5), c.expected) << c.shown;
  }
}

TEST(SlideTimerPolicyTest, OnlyAShowOfOneMovieReplays) {
  package::SlideItemRecord movie;
  movie.FileExt = ".sWf";
  package::SlideItemRecord picture;
  picture.FileExt = ".JPG";
  // The extension is matched regardless of case, so .sWf counts as a movie.
  EXPECT_TRUE(OnlyItemIsMovie({movie}, 1));
  EXPECT_FALSE(OnlyItemIsMovie({picture}, 1));
  EXPECT_FALSE(OnlyItemIsMovie({movie, picture}, 2));
  EXPECT_FALSE(OnlyItemIsMovie({}, 1)) << "a count the table does not hold";
}

}  // namespace
}  // namespace slideshow
