// Slides that move: an animated GIF plays by its frame delays while its slide is shown; a
// Flash movie plays in the run-time's own player, frame by frame at the output rate.
#include <QFile>

#include "export/ExportFixture.h"
#include "support/GifMaker.h"
#include "support/Images.h"
#include "support/SwfWriter.h"
#include "support/TestMedia.h"

namespace exporttest {
namespace {

TEST_F(ExportTest, AnimatedGifPlaysByItsDelaysAndTheShowGoesOn) {
  const QString gif = Q(dir_ / "two.gif");
  // 64 x 48, left half red then blue, 200 ms a frame, looping.
  ASSERT_EQ(testsupport::MakeGif(gif, 64, 48, {"#ff0000", "#0000ff"}, 2, 20, true), "");
  QFile file(gif);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  package::SlideEntry animated;
  animated.record.FileExt = ".GIF";
  animated.media.bytes = Bytes(file.readAll());
  package::SlideEntry after = PictureSlide(Plain(qRgb(0, 255, 0)), 0, -1);
  after.record.ItemEffects.clear();
  const fs::path show = WriteShow(ShowOf({animated, after}, 2));
  const fs::path out = dir_ / "gif.mkv";
  const ToolRun run = Saverpack({"export", Q(show), "-o", Q(out), "--size", "64x48"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Decoded decoded = Decode(out);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.frames.size(), 120u);

  // Shown at once; its frames start 1 ms later and change every 200 ms. Frames near a
  // change are left out: the check is which picture, not the exact millisecond.
  int red = 0, blue = 0;
  for (int f = 0; f < 60; ++f) {
    const int64_t t = f * 1000 / 30;
    const int64_t into = (t - 1) % 200;
    if (t < 1 || into < 20 || into > 180) continue;
    const QRgb expected = ((t - 1) / 200) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
    EXPECT_EQ(decoded.frames[f].pixel(10, 24), expected) << "frame " << f;
    (expected == qRgb(255, 0, 0) ? red : blue)++;
  }
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  // The next slide follows at 2 s.
  EXPECT_EQ(decoded.frames[61].pixel(10, 24), qRgb(0, 255, 0));
  EXPECT_EQ(decoded.frames.back().pixel(50, 24), qRgb(0, 255, 0));
}

TEST_F(ExportTest, VideoClipPlaysInItsPanelWithItsSoundAndTheShowGoesOn) {
  // One second of red at 32 x 24 with an 880 Hz tone.
  const fs::path clip_file = dir_ / "clip.avi";
  QString error;
  ASSERT_TRUE(testsupport::RunGstLaunch(
      QStringLiteral("videotestsrc num-buffers=25 pattern=red ! "
                     "video/x-raw,width=32,height=24,framerate=25/1 ! videoconvert ! jpegenc ! "
                     "avimux name=m ! filesink location=%1 "
                     "audiotestsrc num-buffers=43 samplesperbuffer=1024 freq=880 volume=0.5 ! "
                     "audio/x-raw,format=S16LE,rate=44100,channels=1 ! m.")
          .arg(Q(clip_file)),
      &error))
      << error.toStdString();
  QFile file(Q(clip_file));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  package::SlideEntry clip;
  clip.record.FileExt = ".AVI";
  clip.record.SizeMode = 2;  // unscaled, centred
  clip.media.bytes = Bytes(file.readAll());
  package::SlideEntry before = PictureSlide(Plain(qRgb(0, 255, 0)), 0, -1);
  package::SlideEntry after = PictureSlide(Plain(qRgb(255, 255, 255)), 0, -1);
  before.record.ItemEffects.clear();
  after.record.ItemEffects.clear();
  const fs::path show = WriteShow(ShowOf({before, clip, after}, 1));
  const fs::path out = dir_ / "clip.mkv";
  const ToolRun run = Saverpack({"export", Q(show), "-o", Q(out), "--size", "320x240"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Decoded decoded = Decode(out);
  ASSERT_EQ(decoded.error, "");
  // Green for 1 s, the clip for its 1 s, then white for 1 s (the clip's end brings the next
  // slide at once).
  ASSERT_NEAR(static_cast<double>(decoded.frames.size()), 90.0, 2.0);
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
           std::abs(qBlue(a) - qBlue(b)) < 24;
  };
  for (int f = 33; f < 57; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const QImage& frame = decoded.frames[f];
    EXPECT_TRUE(near(frame.pixel(160, 120), qRgb(255, 0, 0)));
    // The panel is the clip's own size in the middle; the backdrop is around it.
    EXPECT_TRUE(near(frame.pixel(146, 110), qRgb(255, 0, 0)));
    EXPECT_FALSE(near(frame.pixel(140, 104), qRgb(255, 0, 0)));
    EXPECT_FALSE(near(frame.pixel(10, 10), qRgb(255, 0, 0)));
  }
  for (int f = 63; f < static_cast<int>(decoded.frames.size()); ++f)
    ASSERT_EQ(decoded.frames[f].pixel(160, 120), qRgb(255, 255, 255)) << "frame " << f;
  // The clip's sound plays with its pictures only.
  EXPECT_LT(ToneLevel(decoded.samples, 9600, 24000, 880.0), 0.01);
  EXPECT_GT(ToneLevel(decoded.samples, 48000 + 9600, 24000, 880.0), 0.1);
  EXPECT_LT(ToneLevel(decoded.samples, 48000 * 2 + 9600, 24000, 880.0), 0.01);
}

// Where the blue square of the test movie is in `frame` (its left edge), or -1.
int SquareLeft(const QImage& frame) {
  const int y = frame.height() / 2;
  for (int x = 0; x < frame.width(); ++x) {
    const QRgb p = frame.pixel(x, y);
    if (qBlue(p) > 150 && qRed(p) < 100) return x;
  }
  return -1;
}

TEST_F(ExportTest, FlashMoviePlaysFrameByFrameInTheRealPlayerAndItsEndMovesTheShowOn) {
  const fs::path player = SLIDESAVER_BINARY_DIR "/src/flashplayer";
  if (!fs::exists(player / "slidesaver-flashhost") || !fs::exists(player / "ruffle/ruffle.js"))
    GTEST_SKIP() << "the Flash player is not built";
  // Two seconds: a blue square crosses a red stage, then the timeline stops.
  testsupport::SwfMovie movie;
  movie.width = 320;
  movie.height = 240;
  movie.stop_at_end = true;
  package::SlideEntry flash;
  flash.record.FileExt = ".SWF";
  flash.media.bytes = testsupport::Bytes(testsupport::WriteSwf(movie));
  package::SlideEntry after = PictureSlide(Plain(qRgb(0, 255, 0)), 0, -1);
  after.record.ItemEffects.clear();
  // An interval of 4 s: only the movie's end can bring the next slide at about 2 s.
  const fs::path show = WriteShow(ShowOf({flash, after}, 4));
  const fs::path out = dir_ / "movie.mkv";
  const ToolRun run = Saverpack(
      {"export", Q(show), "-o", Q(out), "--size", "320x240", "--fps", "10", "--seed", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Decoded decoded = Decode(out);
  ASSERT_EQ(decoded.error, "");
  ASSERT_GT(decoded.frames.size(), 30u);

  // The movie's own frames, one per output frame: the stage in its colour and the square
  // further right in every frame until the end.
  int previous = -1;
  for (int f = 1; f < 19; ++f) {
    const QImage& frame = decoded.frames[f];
    EXPECT_NEAR(qRed(frame.pixel(2, 2)), 200, 12) << "frame " << f;
    EXPECT_NEAR(qBlue(frame.pixel(2, 2)), 40, 12) << "frame " << f;
    const int left = SquareLeft(frame);
    EXPECT_GT(left, previous) << "frame " << f;
    previous = left;
  }
  // The next slide comes at the movie's end, not at the interval's.
  int first_green = -1;
  for (size_t f = 0; f < decoded.frames.size() && first_green < 0; ++f) {
    if (decoded.frames[f].pixel(2, 2) == qRgb(0, 255, 0)) first_green = static_cast<int>(f);
  }
  EXPECT_GE(first_green, 20);
  EXPECT_LE(first_green, 25);
}

}  // namespace
}  // namespace exporttest
