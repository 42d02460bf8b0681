// The exported sound: the music from the first frame, a slide's enter sound when the slide
// begins, nothing when the show is muted.
#include "export/ExportFixture.h"
#include "support/TestMedia.h"

namespace exporttest {
namespace {

constexpr double kMelodyHz = 440.0;
constexpr double kEnterHz = 1500.0;
constexpr int kWindow = 480;  // 10 ms at 48 kHz

struct SoundCase {
  const char* name;
  bool mute;
};

class ShowSoundTest : public ExportTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ShowSoundTest, MelodyFromTheStartAndEnterSoundWithItsSlide) {
  // Two slides without transitions: the second begins exactly one interval in.
  package::PackageDescription d = ShowOf({PictureSlide(Plain(qRgb(10, 10, 10)), 0, -1),
                                          PictureSlide(Plain(qRgb(250, 250, 250)), 0, -1)},
                                         2);
  for (package::SlideEntry& slide : d.slides) slide.record.ItemEffects.clear();
  d.trailer.Mute = GetParam().mute;
  package::MelodyEntry melody;
  melody.record.FileExt = ".WAV";
  melody.media.bytes = Bytes(testsupport::WavBytes(10.0, kMelodyHz));
  d.melodies.push_back(melody);
  package::EnterSoundEntry enter;
  enter.record.FileExt = ".WAV";
  enter.media.bytes = Bytes(testsupport::WavBytes(0.5, kEnterHz));
  d.enter_sounds.push_back(enter);
  d.slides[1].record.EnterSoundIndex = 0;
  const fs::path show = WriteShow(d);
  const fs::path out = dir_ / "show.mkv";
  const ToolRun run = Saverpack({"export", Q(show), "-o", Q(out), "--size", "64x48"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Decoded decoded = Decode(out);
  ASSERT_EQ(decoded.error, "");
  ASSERT_GE(decoded.samples.size(), 4u * 48000 * 95 / 100);

  if (GetParam().mute) {
    float loudest = 0;
    for (float s : decoded.samples) loudest = std::max(loudest, std::abs(s));
    EXPECT_LT(loudest, 1e-3);
    return;
  }
  // The melody plays from the first window on, and alone until the second slide.
  EXPECT_GT(ToneLevel(decoded.samples, 0, kWindow, kMelodyHz), 0.1);
  EXPECT_LT(ToneLevel(decoded.samples, 48000, 48000, kEnterHz), 0.01);
  // The enter sound begins with the second slide, at 2 s, within one frame (33 ms).
  size_t onset = 0;
  for (size_t at = 0; at + kWindow <= decoded.samples.size(); at += kWindow / 4) {
    if (ToneLevel(decoded.samples, at, kWindow, kEnterHz) > 0.1) {
      onset = at + kWindow / 2;
      break;
    }
  }
  EXPECT_NEAR(static_cast<double>(onset) / 48.0, 2000.0, 33.0);
  EXPECT_GT(ToneLevel(decoded.samples, 48000 * 2 + 4800, kWindow, kMelodyHz), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Sound, ShowSoundTest,
                         ::testing::Values(SoundCase{"Heard", false}, SoundCase{"Muted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace exporttest
