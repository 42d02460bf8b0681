// A video clip as the current slide: the panel's place, the sound, the end of the clip (the
// next slide, or the same clip again in a one-slide show) and a clip cut short, first with
// a stand-in player for the order of things, then through the real player and GStreamer
// for every format a package may carry.
#include "slideshow/VideoSlide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <QFile>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include "sound/FakeMediaControl.h"
#include "sound/MediaPlayer.h"
#include "support/Application.h"
#include "support/TestMedia.h"
#include "support/Wait.h"

namespace slideshow {
namespace {

class VideoSlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<QWidget>();
    window_->resize(1024, 768);
    panel_ = std::make_unique<QWidget>(window_.get());
    panel_->hide();
    clip_ = dir_.filePath("SSIMG.mp4").toStdString();
    QFile f(QString::fromStdString(clip_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not decoded by the stand-in");
    player_.video_size = QSize(640, 480);
  }

  VideoSlide::Environment Env() {
    VideoSlide::Environment env;
    env.panel = panel_.get();
    env.next_slide_now = [this] { ++next_slides_; };
    env.random = [](int n) { return n - 1; };
    env.screen = QSize(1024, 768);
    env.single_slide = [this] { return single_; };
    return env;
  }

  bool ClipExists() const { return QFile::exists(QString::fromStdString(clip_)); }

  QTemporaryDir dir_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<QWidget> panel_;
  std::string clip_;
  soundtest::FakeMediaControl player_;
  int next_slides_ = 0;
  bool single_ = false;
};

// A 640 x 480 clip on a 1024 x 768 screen; the random modes take the largest offset here.
TEST_F(VideoSlideTest, ThePanelTakesThePlaceOfTheSizingMode) {
  struct Case {
    int mode;
    QRect panel;
  };
  const Case cases[] = {
      {0, QRect(0, 0, 1024, 769)},  // fitted with the player's extra pixel
      {1, QRect(0, 0, 1024, 768)},    {2, QRect(192, 144, 641, 481)},
      {4, QRect(192, 144, 641, 481)}, {3, QRect(1024 - 641 - 1, 768 - 481 - 1, 641, 481)},
  };
  for (const Case& c : cases) {
    VideoSlide slide(Env(), player_);
    const base::Status started = slide.StartVideoSlide(c.mode, clip_, false);
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_EQ(panel_->geometry(), c.panel) << "mode " << c.mode;
    EXPECT_EQ(player_.display, panel_.get());
    EXPECT_EQ(player_.display_rect, QRect(QPoint(0, 0), c.panel.size())) << "mode " << c.mode;
    EXPECT_FALSE(panel_->isHidden());
    EXPECT_FALSE(panel_->isEnabled());  // the mouse over the clip goes to the exit rules
    EXPECT_TRUE(slide.VideoPlaying());
    EXPECT_EQ(player_.played.back(), clip_);
  }
}

TEST_F(VideoSlideTest, MuteVideoSilencesTheClip) {
  VideoSlide slide(Env(), player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, true).ok());
  EXPECT_EQ(player_.volume, 0.0f);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  EXPECT_EQ(player_.volume, 1.0f);
}

TEST_F(VideoSlideTest, AClipThatCannotPlayShowsNothing) {
  VideoSlide slide(Env(), player_);
  const base::Status missing =
      slide.StartVideoSlide(2, dir_.filePath("missing.mp4").toStdString(), false);
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
  player_.video_size = QSize();  // a sound file, or a picture the player cannot decode
  const base::Status no_picture = slide.StartVideoSlide(2, clip_, false);
  EXPECT_FALSE(no_picture.ok());
  EXPECT_EQ(no_picture.error(), "the clip has no picture");
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(slide.VideoPlaying());
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(ClipExists());  // the caller's to delete
}

TEST_F(VideoSlideTest, TheEndOfTheClipBringsTheNextSlideAtOnce) {
  VideoSlide slide(Env(), player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  player_.log.clear();
  player_.End();
  EXPECT_EQ(next_slides_, 1);
  EXPECT_EQ(player_.log, std::vector<std::string>{"release"}) << "nothing of the clip stays";
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(ClipExists());
  EXPECT_FALSE(slide.VideoPlaying());
}

TEST_F(VideoSlideTest, ASingleClipPlaysAgainAndAgain) {
  single_ = true;
  VideoSlide slide(Env(), player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  player_.log.clear();
  for (int round = 0; round < 3; ++round) player_.End();
  EXPECT_EQ(next_slides_, 0);
  EXPECT_EQ(player_.log, (std::vector<std::string>{"rewind", "play " + clip_, "rewind",
                                                   "play " + clip_, "rewind", "play " + clip_}));
  EXPECT_TRUE(ClipExists());
  EXPECT_FALSE(panel_->isHidden());
  EXPECT_TRUE(slide.VideoPlaying());
}

// A damaged clip that fails while it plays must not hold the show on its slide; a single
// one is not retried.
TEST_F(VideoSlideTest, AClipThatFailsWhilePlayingEndsLikeOneThatRanOut) {
  for (bool single : {false, true}) {
    single_ = single;
    next_slides_ = 0;
    VideoSlide slide(Env(), player_);
    ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
    player_.End(sound::NotifyCode::kFailure);
    EXPECT_EQ(next_slides_, single ? 0 : 1) << "single " << single;
    EXPECT_FALSE(slide.VideoPlaying());
    EXPECT_TRUE(panel_->isHidden());
    EXPECT_FALSE(ClipExists());
    QFile f(QString::fromStdString(clip_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
}

// Next during a clip, or the end of the run: the clip stops, its file goes, and no late
// notification brings another slide.
TEST_F(VideoSlideTest, ClosingTheClipEarlyStopsItWithoutMovingOn) {
  VideoSlide slide(Env(), player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  slide.CloseVideo();
  EXPECT_FALSE(player_.HasNotify());
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(ClipExists());
  EXPECT_FALSE(slide.VideoPlaying());
  slide.MPlayNotify(sound::NotifyCode::kSuccessful);  // one already on its way
  EXPECT_EQ(next_slides_, 0);
}

// A clip opened ahead plays in its own player, placed by its own size; its end releases
// that player and deletes its file, and the next clip not prepared plays in the main one.
TEST_F(VideoSlideTest, APreparedClipPlaysInItsOwnPlayer) {
  const std::string file = dir_.filePath("SSCLIP0.mp4").toStdString();
  ASSERT_TRUE(QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly));
  auto owned = std::make_unique<soundtest::FakeMediaControl>();
  soundtest::FakeMediaControl* prepared = owned.get();
  prepared->video_size = QSize(320, 240);
  prepared->SetFileName(QString::fromStdString(file));
  ASSERT_TRUE(prepared->Open());

  VideoSlide slide(Env(), player_);
  const base::Status started =
      slide.StartVideoSlide(2, PreparedClip{std::move(owned), file, QSize(320, 240)}, true);
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(prepared->played, std::vector<std::string>{file});
  EXPECT_EQ(prepared->volume, 0.0f);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_EQ(panel_->geometry(), QRect(352, 264, 321, 241));
  EXPECT_TRUE(slide.VideoPlaying());

  prepared->End();
  EXPECT_EQ(next_slides_, 1);
  EXPECT_EQ(prepared->log.back(), "release");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  EXPECT_TRUE(panel_->isHidden());

  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  EXPECT_EQ(player_.played, std::vector<std::string>{clip_});
}

// A prepared clip that turns out to show no picture is refused like any other, and its
// file, which only the slide knows of, goes.
TEST_F(VideoSlideTest, APreparedClipWithoutAPictureLeavesNothing) {
  const std::string file = dir_.filePath("SSCLIP0.mp4").toStdString();
  ASSERT_TRUE(QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly));
  auto owned = std::make_unique<soundtest::FakeMediaControl>();
  soundtest::FakeMediaControl* prepared = owned.get();
  prepared->SetFileName(QString::fromStdString(file));
  ASSERT_TRUE(prepared->Open());  // video_size stays empty: a sound, or undecodable

  VideoSlide slide(Env(), player_);
  const base::Status started =
      slide.StartVideoSlide(2, PreparedClip{std::move(owned), file, QSize()}, false);
  EXPECT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "the clip has no picture");
  EXPECT_TRUE(prepared->played.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(slide.VideoPlaying());
}

// A clip that shows no picture a bounded time after Play has failed: its slide ends with
// a line on standard error and the show goes on, whatever the player says or does not say.
TEST_F(VideoSlideTest, AClipThatShowsNoPictureEndsItsSlide) {
  VideoSlide::Environment env = Env();
  env.first_frame_ms = 300;
  env.stall_ms = 60000;
  VideoSlide slide(env, player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  player_.position = 0;  // the player never gets going
  EXPECT_TRUE(testsupport::WaitUntil([&] { return next_slides_ > 0; }, 10000));
  EXPECT_EQ(next_slides_, 1);
  EXPECT_FALSE(slide.VideoPlaying());
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(ClipExists());
  EXPECT_FALSE(player_.HasNotify()) << "a late end notification brings no second slide";
}

// A clip whose frames and position stop moving for a bounded time has failed too; one that
// keeps moving plays on.
TEST_F(VideoSlideTest, AClipThatStopsMovingEndsItsSlide) {
  VideoSlide::Environment env = Env();
  env.first_frame_ms = 60000;
  env.stall_ms = 400;
  int pictures_shown = 0;
  env.picture_shown = [&] { ++pictures_shown; };
  VideoSlide slide(env, player_);
  ASSERT_TRUE(slide.StartVideoSlide(2, clip_, false).ok());
  EXPECT_FALSE(slide.PictureShown());
  // Moving: a new frame every 50 ms for more than the stall time, and the slide goes on.
  for (int i = 0; i < 16; ++i) {
    ++player_.frames;
    player_.position += 40;
    EXPECT_TRUE(testsupport::HoldsFor([&] { return next_slides_ == 0; }, 50));
  }
  EXPECT_EQ(next_slides_, 0);
  EXPECT_TRUE(slide.VideoPlaying());
  EXPECT_TRUE(slide.PictureShown());
  EXPECT_EQ(pictures_shown, 1) << "told once, at the first frame";
  // Then stuck.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return next_slides_ > 0; }, 10000));
  EXPECT_FALSE(slide.VideoPlaying());
  EXPECT_FALSE(ClipExists());
}

// A clip whose headers declare frames far beyond the screen is refused before the player
// opens it (decoding one frame would take gigabytes); the file stays the caller's.
TEST_F(VideoSlideTest, AClipOfGiantFramesIsRefusedBeforeItIsOpened) {
  struct Case {
    QSize declared;
    bool refused;
  };
  const Case cases[] = {
      // The screen is 1024 x 768: four times its pixels still play.
      {QSize(30000, 30000), true},
      {QSize(8193, 100), true},
      {QSize(100, 8193), true},
      {QSize(2048, 1536), false},
      {QSize(2049, 1536), true},
      {QSize(4096, 3072), true},
      {QSize(), false},  // nothing declared: the player decides
  };
  for (const Case& c : cases) {
    player_.log.clear();
    player_.declared_size = c.declared;
    VideoSlide slide(Env(), player_);
    const base::Status started = slide.StartVideoSlide(2, clip_, false);
    const std::string& error = started.error();
    EXPECT_EQ(started.ok(), !c.refused) << c.declared.width() << " x " << c.declared.height();
    const bool opened =
        std::find(player_.log.begin(), player_.log.end(), "open " + clip_) != player_.log.end();
    EXPECT_EQ(opened, !c.refused) << c.declared.width() << " x " << c.declared.height();
    if (c.refused) {
      EXPECT_NE(error.find("too large"), std::string::npos) << error;
      EXPECT_TRUE(panel_->isHidden());
      EXPECT_TRUE(ClipExists());
    }
    slide.CloseVideo();
    QFile f(QString::fromStdString(clip_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
}

struct ClipFormat {
  const char* extension;
  const char* encoder;
};

class VideoSlideFormatTest : public ::testing::TestWithParam<ClipFormat> {};

// Through the real player: the clip's own size places the panel, its frames reach the
// panel's picture, and its end brings the next slide and removes its file.
TEST_P(VideoSlideFormatTest, PlaysInThePanelAndEnds) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("SSIMG") + GetParam().extension);
  QString error;
  ASSERT_TRUE(testsupport::EncodeClip(clip, GetParam().encoder, 1.0, 160, 120, &error))
      << error.toStdString();

  QWidget window;
  window.resize(640, 480);
  QWidget panel(&window);
  sound::MediaPlayer player;
  int next_slides = 0;
  VideoSlide::Environment env;
  env.panel = &panel;
  env.next_slide_now = [&] { ++next_slides; };
  env.random = [](int) { return 0; };
  env.screen = QSize(640, 480);
  VideoSlide slide(env, player);
  window.show();

  const base::Status started = slide.StartVideoSlide(2, clip.toStdString(), true);
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(panel.geometry(), QRect(240, 180, 161, 121));
  ASSERT_NE(player.VideoSink(), nullptr);
  int frames = 0;
  QObject::connect(player.VideoSink(), &QVideoSink::videoFrameChanged, &panel,
                   [&](const QVideoFrame& f) { frames += f.isValid() ? 1 : 0; });
  EXPECT_TRUE(testsupport::WaitUntil([&] { return next_slides > 0; }, 20000))
      << player.ErrorString().toStdString();
  EXPECT_GT(frames, 5);
  EXPECT_FALSE(slide.VideoPlaying());
  EXPECT_TRUE(panel.isHidden());
  EXPECT_FALSE(QFile::exists(clip));
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoSlideFormatTest,
                         ::testing::Values(ClipFormat{".mp4", "x264enc ! mp4mux"},
                                           ClipFormat{".webm", "vp8enc ! webmmux"},
                                           ClipFormat{".avi", "avenc_mpeg4 ! avimux"},
                                           ClipFormat{".mpg", "mpeg2enc ! mpegpsmux"},
                                           ClipFormat{".wmv", "avenc_wmv2 ! asfmux"}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

}  // namespace
}  // namespace slideshow

namespace slideshow {
namespace {

// This process's resident memory in megabytes, from /proc.
long ResidentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
  }
  return -1;
}

// A hundred starts in a row of a short clip through the real player, as a show of clips
// would start them: each must show its picture and reach its end by itself. The watch over
// a playing clip is set far out here, so that it does not hide a player that stalls.
// SLIDESAVER_CLIP_STARTS sets another number of starts.
TEST(VideoSlideStressTest, AHundredClipStartsNeverStall) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  const QString source = dir.filePath("source.mp4");
  QString error;
  ASSERT_TRUE(testsupport::EncodeClip(source, "x264enc ! mp4mux", 0.3, 160, 120, &error))
      << error.toStdString();
  const int starts = qEnvironmentVariableIsSet("SLIDESAVER_CLIP_STARTS")
                         ? qEnvironmentVariableIntValue("SLIDESAVER_CLIP_STARTS")
                         : 100;

  QWidget window;
  window.resize(640, 480);
  QWidget panel(&window);
  sound::MediaPlayer player;
  int ends = 0;
  VideoSlide::Environment env;
  env.panel = &panel;
  env.next_slide_now = [&] { ++ends; };
  env.random = [](int) { return 0; };
  env.screen = QSize(640, 480);
  env.first_frame_ms = 60000;
  env.stall_ms = 60000;
  VideoSlide slide(env, player);
  window.show();

  int stalls = 0;
  long resident_after_first = 0;
  for (int i = 0; i < starts; ++i) {
    if (i == 1) resident_after_first = ResidentMb();
    const QString clip = dir.filePath(QStringLiteral("SSIMG%1.mp4").arg(i));
    ASSERT_TRUE(QFile::copy(source, clip));
    const base::Status started = slide.StartVideoSlide(2, clip.toStdString(), i % 2 == 0);
    ASSERT_TRUE(started.ok()) << started.error();
    const int before = ends;
    // A 0.3 s clip ends well within this, even on a loaded machine.
    const bool ended = testsupport::WaitUntil([&] { return ends > before; }, 8000);
    if (!ended || player.FramesShown() == 0) {
      ++stalls;
      std::fprintf(stderr, "start %d: %s, %lld frames\n", i, ended ? "ended" : "stalled",
                   static_cast<long long>(player.FramesShown()));
      slide.CloseVideo();
    }
  }
  std::fprintf(
      stderr,
      "%d stalls in %d clip starts; resident memory %ld MB after the first, %ld MB at the end\n",
      stalls, starts, resident_after_first, ResidentMb());
  EXPECT_EQ(stalls, 0) << "of " << starts << " starts";
}

}  // namespace
}  // namespace slideshow
