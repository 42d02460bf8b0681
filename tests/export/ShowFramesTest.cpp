// The exported picture against the show's own timing and the engine's own frames: a lossless
// export of three plain slides, two effects.
#include <QDir>

#include "export/ExportFixture.h"
#include "trans/Engine.h"

namespace exporttest {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFps = 30;
constexpr int kSpeed = 8;
constexpr int kSeconds = 1;

struct SlideCase {
  QRgb colour;
  int effect;
};

// Crossfade from black, slide from the left, crossfade again.
const SlideCase kSlides[] = {
    {qRgb(200, 30, 30), 115}, {qRgb(30, 200, 30), 5}, {qRgb(30, 30, 200), 115}};

// The frames render-effect draws for `effect` from one plain picture to another, in order.
std::vector<QImage> EngineFrames(const fs::path& dir, int effect, int steps, QRgb from, QRgb to) {
  const fs::path from_file = dir / "from.png";
  const fs::path to_file = dir / "to.png";
  Plain(from, kW, kH).save(Q(from_file));
  Plain(to, kW, kH).save(Q(to_file));
  const fs::path frames = dir / ("effect-" + std::to_string(effect) + "-" + std::to_string(from));
  const ToolRun run =
      Saverpack({"render-effect", "--effect", QString::number(effect), "--size",
                 QStringLiteral("%1x%2").arg(kW).arg(kH), "--steps", QString::number(steps),
                 "--from", Q(from_file), "--to", Q(to_file), "-o", Q(frames)});
  EXPECT_EQ(run.code, 0) << run.err;
  std::vector<QImage> images;
  for (int n = 1;; ++n) {
    const QImage image(Q(frames) + QStringLiteral("/frame-%1.png").arg(n, 4, 10, QChar('0')));
    if (image.isNull()) break;
    images.push_back(image);
  }
  return images;
}

TEST_F(ExportTest, LosslessExportFollowsTheShowsTimingAndTheEnginesFrames) {
  std::vector<package::SlideEntry> slides;
  for (const SlideCase& s : kSlides)
    slides.push_back(PictureSlide(Plain(s.colour), s.effect, kSpeed));
  const fs::path show = WriteShow(ShowOf(slides, kSeconds));
  const fs::path out = dir_ / "show.mkv";
  const ToolRun run = Saverpack({"export", Q(show), "-o", Q(out), "--size",
                                 QStringLiteral("%1x%2").arg(kW).arg(kH), "--seed", "3"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Decoded decoded = Decode(out);
  ASSERT_EQ(decoded.error, "");

  // The show's design: every frame of a transition but its last waits 9 ms, then the
  // slide's interval.
  const int steps = trans::TransitionStepsFor(kW, kSpeed);
  std::vector<std::vector<QImage>> engine;
  std::vector<int64_t> starts;
  int64_t length_ms = 0;
  QRgb before = qRgb(0, 0, 0);  // the display starts black
  for (const SlideCase& slide : kSlides) {
    engine.push_back(EngineFrames(dir_, slide.effect, steps, before, slide.colour));
    ASSERT_GE(engine.back().size(), 3u);
    starts.push_back(length_ms);
    length_ms += static_cast<int64_t>(engine.back().size() - 1) * 9 + kSeconds * 1000;
    before = slide.colour;
  }
  EXPECT_NEAR(static_cast<double>(decoded.frames.size()), length_ms * kFps / 1000.0, 1.0);
  ASSERT_GE(decoded.frames.size(), static_cast<size_t>(length_ms * kFps / 1000));

  before = qRgb(0, 0, 0);
  for (size_t n = 0; n < std::size(kSlides); ++n) {
    SCOPED_TRACE("slide " + std::to_string(n + 1));
    const SlideCase& slide = kSlides[n];
    const int64_t start = starts[n];
    const int frames = static_cast<int>(engine[n].size());
    // The first output frame at or after the transition's middle step, and the step on
    // screen then.
    const int64_t frame = ((start + (frames / 2) * 9) * kFps + 999) / 1000;
    const int step = static_cast<int>((frame * 1000 - start * kFps) / (9 * kFps));
    ASSERT_LT(step, frames - 1);
    EXPECT_LE(MaxChannelDifference(decoded.frames[frame], engine[n][step]), 1) << "frame " << frame;
    // A real mixture of the two pictures, not either one.
    EXPECT_GT(MaxChannelDifference(decoded.frames[frame], Plain(before, kW, kH)), 8);
    EXPECT_GT(MaxChannelDifference(decoded.frames[frame], Plain(slide.colour, kW, kH)), 8);

    // From the end of the transition to the next slide the picture stays as it is.
    const int64_t first_held = ((start + (frames - 1) * 9) * kFps + 999) / 1000;
    const int64_t next = n + 1 < std::size(kSlides) ? (starts[n + 1] * kFps + 999) / 1000
                                                    : static_cast<int64_t>(decoded.frames.size());
    ASSERT_LT(first_held, next);
    for (int64_t f = first_held; f < next; ++f) {
      ASSERT_LE(MaxChannelDifference(decoded.frames[f], Plain(slide.colour, kW, kH)), 1)
          << "frame " << f;
      ASSERT_EQ(decoded.frames[f], decoded.frames[first_held]) << "frame " << f;
    }
    before = slide.colour;
  }
}

}  // namespace
}  // namespace exporttest
