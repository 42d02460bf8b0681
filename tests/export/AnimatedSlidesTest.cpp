// Slides that move: an animated GIF plays by its frame delays while its slide is shown.
#include <QFile>

#include "common/GifMaker.h"
#include "export/ExportFixture.h"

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
  animated.media.bytes = FileBytes(file.readAll());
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

}  // namespace
}  // namespace exporttest
