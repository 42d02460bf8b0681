// A Flash movie as the current slide, with a stand-in player: the Duration rules, the end
// of the movie moving the show on, the panel's place, and stopping before the next slide.
#include "slideshow/FlashSlide.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "support/Application.h"
#include "support/Ok.h"
#include "support/SwfWriter.h"

namespace slideshow {
namespace {

using testsupport::Ok;

// Records what the slide asks of its player; the test says when the movie has stopped.
struct FakeState {
  QString movie;
  bool menu = true;
  int plays = 0;
  int stops = 0;
  bool playing = false;
  int prepares = 0;
  int releases = 0;
  std::function<void()> on_shown;  // what the player calls at a movie's first frame
};

class FakeControl : public platform::FlashControl {
 public:
  explicit FakeControl(FakeState* s) : s_(s) {}
  void SetMovie(const QString& path) override { s_->movie = path; }
  QString Movie() const override { return s_->movie; }
  void Play() override {
    ++s_->plays;
    s_->playing = true;
  }
  void Stop() override {
    ++s_->stops;
    s_->playing = false;
  }
  bool IsPlaying() const override { return s_->playing; }
  void SetMenu(bool enabled) override { s_->menu = enabled; }
  void Prepare() override { ++s_->prepares; }
  void Release() override { ++s_->releases; }
  void SetShownHandler(std::function<void()> on_shown) override {
    s_->on_shown = std::move(on_shown);
  }

 private:
  FakeState* s_;
};

class FlashSlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    panel_ = std::make_unique<QWidget>();
    testsupport::SwfMovie m;
    m.width = 640;
    m.height = 480;
    m.compressed = true;
    movie_ = dir_.filePath("SSIMG.swf").toStdString();
    QFile f(QString::fromStdString(movie_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testsupport::WriteSwf(m));
  }

  FlashSlide::Environment Env(bool with_player = true) {
    FlashSlide::Environment env;
    env.panel = panel_.get();
    if (with_player) {
      env.create_control = [this](QWidget*) {
        ++controls_made_;
        return std::make_unique<FakeControl>(&state_);
      };
    } else {
      env.create_control = [](QWidget*) { return nullptr; };
    }
    env.next_slide_now = [this] { ++next_slides_; };
    env.repaint_displays = [this] { ++repaints_; };
    env.random = [](int) { return 0; };
    env.screen = QSize(1024, 768);
    return env;
  }

  // Owns the slides' timers, as the main window does in the program.
  QObject timers_;
  QTemporaryDir dir_;
  std::unique_ptr<QWidget> panel_;
  std::string movie_;
  FakeState state_;
  int next_slides_ = 0;
  int repaints_ = 0;
  int controls_made_ = 0;
};

TEST_F(FlashSlideTest, DurationRules) {
  struct Case {
    const char* name;
    int32_t duration;
    bool watched;           // FlashTimer runs and the end of the movie moves the show on
    int32_t kept_duration;  // what the slide timer will use
  };
  const Case cases[] = {
      {"-2: the end is not watched, stays a day", -2, false, 86400},
      {"-1: ends with the movie, at the latest after a day", -1, true, 86400},
      {"30: ends with the movie, at the latest after 30 s", 30, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = {};
    next_slides_ = 0;
    FlashSlide flash(Env(), &timers_);
    package::SlideItemRecord item;
    item.Duration = c.duration;
    ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, false)));
    EXPECT_EQ(item.Duration, c.kept_duration);
    EXPECT_TRUE(flash.FlashPlaying());
    EXPECT_EQ(state_.plays, 1);
    EXPECT_FALSE(state_.menu);
    EXPECT_EQ(state_.movie.toStdString(), movie_);
    EXPECT_EQ(flash.FlashTimer()->isActive(), c.watched);
    if (c.watched) {
      EXPECT_EQ(flash.FlashTimer()->interval(), 100);
    }

    // While the movie plays, the timer changes nothing; once it stops the show goes on.
    flash.FlashTimerTimer();
    EXPECT_EQ(next_slides_, 0);
    state_.playing = false;
    flash.FlashTimerTimer();
    EXPECT_EQ(next_slides_, 1);
    EXPECT_EQ(repaints_, 1);
    repaints_ = 0;
  }
}

TEST_F(FlashSlideTest, PanelTakesTheMoviesPlaceAndTheMouseSettingDisablesIt) {
  FlashSlide flash(Env(), &timers_);
  package::SlideItemRecord item;
  item.Duration = -1;
  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, false)));
  EXPECT_EQ(panel_->geometry(), QRect(192, 144, 641, 481));
  EXPECT_TRUE(panel_->isEnabled());
  EXPECT_FALSE(panel_->isHidden());

  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 0, movie_, true)));
  EXPECT_EQ(panel_->geometry(), QRect(0, 0, 1024, 769));
  EXPECT_FALSE(panel_->isEnabled());
  // One player for both movies: the second took the first one's place.
  EXPECT_EQ(controls_made_, 1);
  EXPECT_EQ(state_.plays, 2);
}

TEST_F(FlashSlideTest, ComingMovieGetsThePlayerReadyAndOtherSlidesLetItGo) {
  FlashSlide flash(Env(), &timers_);
  flash.PrepareFor(false, true);  // nothing to let go, nothing made
  EXPECT_EQ(controls_made_, 0);
  EXPECT_TRUE(panel_->isEnabled());

  // The helper learns at its start whether input passes through: the panel is disabled
  // before it is prepared.
  flash.PrepareFor(true, true);
  EXPECT_EQ(controls_made_, 1);
  EXPECT_EQ(state_.prepares, 1);
  EXPECT_FALSE(panel_->isEnabled());

  package::SlideItemRecord item;
  item.Duration = -1;
  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, true)));
  EXPECT_EQ(controls_made_, 1);  // the prepared player plays the movie
  EXPECT_EQ(state_.plays, 1);

  // A movie on screen keeps its player whatever comes after it.
  flash.PrepareFor(false, true);
  EXPECT_EQ(state_.releases, 0);
  flash.CloseAndStopFlash();
  flash.PrepareFor(true, true);  // another movie follows: the player stays
  EXPECT_EQ(state_.releases, 0);
  flash.PrepareFor(false, true);
  EXPECT_EQ(state_.releases, 1);

  // A movie after that plays again in the same control, which starts a new helper.
  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, true)));
  EXPECT_EQ(controls_made_, 1);
  EXPECT_EQ(state_.plays, 2);
}

TEST_F(FlashSlideTest, CloseAndStopFlashEndsTheMovieBeforeTheNextSlide) {
  FlashSlide flash(Env(), &timers_);
  package::SlideItemRecord item;
  item.Duration = -1;
  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, false)));
  flash.CloseAndStopFlash();
  EXPECT_FALSE(flash.FlashPlaying());
  EXPECT_FALSE(flash.FlashTimer()->isActive());
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_EQ(state_.stops, 1);
  EXPECT_EQ(state_.movie, "none");
  // A late tick of the timer does not move the show on twice.
  flash.FlashTimerTimer();
  EXPECT_EQ(next_slides_, 0);
}

// The slide's time counts from the movie's first frame: the window hears of it while the
// movie plays, and not of a frame that arrives after the slide has ended.
TEST_F(FlashSlideTest, FirstFrameOfThePlayingMovieIsReported) {
  FlashSlide::Environment env = Env();
  int shown = 0;
  env.movie_shown = [&] { ++shown; };
  FlashSlide flash(std::move(env), &timers_);
  package::SlideItemRecord item;
  item.Duration = 2;
  ASSERT_TRUE(Ok(flash.StartFlashSlide(item, 2, movie_, false)));
  ASSERT_TRUE(state_.on_shown);
  state_.on_shown();
  EXPECT_EQ(shown, 1);
  flash.CloseAndStopFlash();
  state_.on_shown();
  EXPECT_EQ(shown, 1);
}

TEST_F(FlashSlideTest, MoviesThatCannotPlayAreRefused) {
  package::SlideItemRecord item;
  item.Duration = -1;
  {
    FlashSlide flash(Env(false), &timers_);
    const base::Status started = flash.StartFlashSlide(item, 2, movie_, false);
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
    EXPECT_FALSE(flash.FlashPlaying());
  }
  {
    const std::string bad = dir_.filePath("bad.swf").toStdString();
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a movie");
    f.close();
    FlashSlide flash(Env(), &timers_);
    const base::Status started = flash.StartFlashSlide(item, 2, bad, false);
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
    EXPECT_FALSE(flash.FlashPlaying());
    EXPECT_EQ(state_.plays, 0);
    EXPECT_TRUE(panel_->isHidden());
  }
}

// A movie no player can start (a 12-byte file: its header ends after the frame rectangle)
// and one whose frames are far beyond the screen are refused at once, so their slide ends
// now rather than when a player gives up on them.
TEST_F(FlashSlideTest, MoviesThatCannotStartOrAreGiantAreRefusedAtOnce) {
  package::SlideItemRecord item;
  item.Duration = 5;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  testsupport::SwfMovie giant;
  giant.width = 8200;
  giant.height = 100;
  testsupport::SwfMovie four_screens;  // 2049 x 1536 is just over 4 x 1024 x 768
  four_screens.width = 2049;
  four_screens.height = 1536;
  const Case cases[] = {
      {"twelve bytes", QByteArray("FWS\x06\x0c\x00\x00\x00\x30\x0a\x00\xa0", 12)},
      {"wider than 8192", testsupport::WriteSwf(giant)},
      {"more than four screens", testsupport::WriteSwf(four_screens)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.filePath("refused.swf").toStdString();
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    state_.plays = 0;
    FlashSlide flash(Env(), &timers_);
    const base::Status started = flash.StartFlashSlide(item, 2, path, false);
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
    EXPECT_FALSE(flash.FlashPlaying());
    EXPECT_EQ(state_.plays, 0);
    EXPECT_TRUE(panel_->isHidden());
  }
  // Four screens exactly still play.
  testsupport::SwfMovie large;
  large.width = 2048;
  large.height = 1536;
  const std::string path = dir_.filePath("large.swf").toStdString();
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testsupport::WriteSwf(large));
  f.close();
  FlashSlide flash(Env(), &timers_);
  EXPECT_TRUE(Ok(flash.StartFlashSlide(item, 2, path, false)));
  flash.CloseAndStopFlash();
}

}  // namespace
}  // namespace slideshow
