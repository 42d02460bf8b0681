// Enter sounds decoded ahead and played through the output stream opened at start, heard
// through the private null sink.
#include "sound/EnterSoundPlayer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <map>

#include "sound/MediaPlayer.h"
#include "sound/SoundDecoder.h"
#include "support/EnvGuard.h"
#include "support/PulseAudioServer.h"
#include "support/StderrCapture.h"
#include "support/TestMedia.h"
#include "support/Wait.h"

namespace sound {
namespace {

using testsupport::MonitorRecording;
using testsupport::WaitUntil;

// A source whose file is written from `bytes`.
EnterSoundBank::Source SourceOf(const QByteArray& bytes, const std::string& label,
                                const std::string& extension = ".wav") {
  return {extension, label, [bytes](const std::string& dest) {
            if (testsupport::WriteFile(QString::fromStdString(dest), bytes))
              return base::Status::Ok();
            return base::Status::Error("cannot write " + dest);
          }};
}

class EnterSoundTempTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    env_.Set("XDG_RUNTIME_DIR", dir_.path().toStdString());
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
};

struct DecodeCase {
  const char* name;
  QByteArray bytes;
  size_t max_bytes;
  DecodedSound::Status status;
  double seconds;  // of the decoded sound, when decoded
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class SoundDecoderTest : public EnterSoundTempTest,
                         public ::testing::WithParamInterface<DecodeCase> {};

// Whatever its rate and channels, a sound comes out as the output's stereo at its rate, of
// its own length; a file that is no sound fails with a reason, and one longer than allowed
// keeps nothing.
TEST_P(SoundDecoderTest, DecodesToTheOutputFormatWithinItsBound) {
  const DecodeCase& c = GetParam();
  const QString file = Path(QStringLiteral("sound.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, c.bytes));
  const DecodedSound decoded = DecodeSoundFile(file.toStdString(), c.max_bytes);
  ASSERT_EQ(decoded.status, c.status) << decoded.error;
  if (c.status != DecodedSound::Status::kDecoded) {
    EXPECT_EQ(decoded.pcm, nullptr);
    EXPECT_FALSE(decoded.error.empty());
    return;
  }
  ASSERT_NE(decoded.pcm, nullptr);
  const double frames = static_cast<double>(decoded.pcm->samples.size()) / PcmSound::kChannels;
  EXPECT_NEAR(frames / PcmSound::kRate, c.seconds, 0.01);
  EXPECT_GT(testsupport::Peak(decoded.pcm->samples), 10000) << "the tone itself, not silence";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundDecoderTest,
    ::testing::Values(DecodeCase{"MonoAtAnotherRate", testsupport::WavBytes(0.5, 880, 22050),
                                 1 << 20, DecodedSound::Status::kDecoded, 0.5},
                      DecodeCase{"AtTheOutputRate", testsupport::WavBytes(0.25, 660, 44100),
                                 1 << 20, DecodedSound::Status::kDecoded, 0.25},
                      DecodeCase{"NoSound", QByteArray(4000, 'x'), 1 << 20,
                                 DecodedSound::Status::kFailed, 0},
                      DecodeCase{"TruncatedHeader", testsupport::WavBytes(0.5).left(20), 1 << 20,
                                 DecodedSound::Status::kFailed, 0},
                      // Two seconds against one second's bytes.
                      DecodeCase{"LongerThanAllowed", testsupport::WavBytes(2.0),
                                 PcmSound::kBytesPerSecond, DecodedSound::Status::kTooLong, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using SoundDecoderCancelTest = EnterSoundTempTest;

// The end of a run stops a decoding under way rather than waiting for a long sound.
TEST_F(SoundDecoderCancelTest, StopsWhenCancelled) {
  const QString file = Path(QStringLiteral("long.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(5.0)));
  const std::atomic<bool> cancel = true;
  const DecodedSound decoded = DecodeSoundFile(file.toStdString(), 1u << 30, &cancel);
  EXPECT_EQ(decoded.status, DecodedSound::Status::kFailed);
  EXPECT_EQ(decoded.pcm, nullptr);
}

using EnterSoundBankTest = EnterSoundTempTest;

// Each sound is settled once; one over the per-sound limit and one that no longer fits the
// total are not kept, so the memory held never passes the total; a broken one fails; no
// file is left behind.
TEST_F(EnterSoundBankTest, KeepsWhatFitsItsBoundsAndSettlesEachOnce) {
  const size_t second = PcmSound::kBytesPerSecond;
  std::vector<EnterSoundBank::Source> sources = {
      SourceOf(testsupport::WavBytes(0.6), "short"),
      SourceOf(testsupport::WavBytes(1.5), "over the per-sound limit"),
      SourceOf(QByteArray(100, 'x'), "broken"),
      SourceOf(testsupport::WavBytes(0.6), "fits the rest"),
      SourceOf(testsupport::WavBytes(0.6), "over the total"),
  };
  std::map<int, std::vector<EnterSoundBank::State>> settled;
  EnterSoundBank bank(std::move(sources), {second, second * 13 / 10},
                      [&](int index, EnterSoundBank::State state, const std::string&) {
                        settled[index].push_back(state);
                      });
  ASSERT_TRUE(WaitUntil([&] { return settled.size() == 5; }, 20000));
  using S = EnterSoundBank::State;
  const std::vector<S> expected = {S::kDecoded, S::kTooLong, S::kFailed, S::kDecoded, S::kTooLong};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(settled[i], std::vector<S>{expected[static_cast<size_t>(i)]}) << "sound " << i;
    EXPECT_EQ(bank.StateOf(i), expected[static_cast<size_t>(i)]);
    EXPECT_EQ(bank.Sound(i) != nullptr, expected[static_cast<size_t>(i)] == S::kDecoded);
  }
  EXPECT_LE(bank.DecodedBytes(), second * 13 / 10);
  EXPECT_GT(bank.DecodedBytes(), second);
  EXPECT_TRUE(QDir(dir_.path())
                  .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)
                  .filter(QStringLiteral("SSSnd"))
                  .isEmpty());
}

// How much of the recording is loud (the tones' samples, not the null sink's silence).
double LoudSeconds(const std::vector<int16_t>& samples) {
  // A tone crosses zero: count the whole stretches between the first and last loud samples
  // of each run instead of single samples.
  size_t loud = 0;
  size_t run_start = 0, last = 0;
  bool in_run = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 5000) continue;
    if (in_run && i - last > 200) {
      loud += last - run_start;
      in_run = false;
    }
    if (!in_run) {
      run_start = i;
      in_run = true;
    }
    last = i;
  }
  if (in_run) loud += last - run_start;
  return static_cast<double>(loud) / testsupport::PulseAudioServer::kRate;
}

class EnterSoundPlayerTest : public EnterSoundTempTest {
 protected:
  void SetUp() override {
    EnterSoundTempTest::SetUp();
    ASSERT_TRUE(testsupport::SharedPulseAudio().running)
        << "no sound server: " << testsupport::SharedPulseAudio().error.toStdString();
  }

  // Waits until every sound has left the decoder.
  static bool AllSettled(const EnterSoundPlayer& player) {
    return WaitUntil(
        [&] {
          const EnterSoundBank* bank = player.Bank();
          for (int i = 0; bank && i < bank->Count(); ++i)
            if (bank->StateOf(i) == EnterSoundBank::State::kPending) return false;
          return bank != nullptr;
        },
        20000);
  }

  MediaPlayer file_player_;
};

// Waits until the monitor's recording holds `seconds` of loud sound; the samples so far.
std::vector<int16_t> HeardFor(const QString& file, double seconds, int ms) {
  std::vector<int16_t> samples;
  WaitUntil(
      [&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        samples.resize(static_cast<size_t>(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return LoudSeconds(samples) >= seconds;
      },
      ms);
  return samples;
}

// The first sound asked for while it is still being decoded plays, whole, once it is ready;
// a sound that cannot be decoded says so in one line and the next one plays; a sound too
// long to keep plays from its file, and its file goes at the end.
TEST_F(EnterSoundPlayerTest, SoundsAreHeardAndABrokenOneIsLeftOut) {
  testsupport::StderrCapture err;
  EnterSoundPlayer player(file_player_,
                          {SourceOf(testsupport::WavBytes(0.4, 880), "beep"),
                           SourceOf(QByteArray(300, 'x'), "enter sound 1 (.wav)"),
                           SourceOf(testsupport::WavBytes(2.0, 440), "long")},
                          {PcmSound::kBytesPerSecond, 8 * PcmSound::kBytesPerSecond});
  QString error;
  {
    MonitorRecording rec(Path(QStringLiteral("first.raw")));
    ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
    player.LoadEnterSound(0);
    HeardFor(Path(QStringLiteral("first.raw")), 0.4, 10000);
    EXPECT_GT(LoudSeconds(rec.Stop()), 0.35) << "the first sound was not heard whole";
  }
  ASSERT_TRUE(AllSettled(player));
  const std::string lines = err.Text();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  EXPECT_EQ(lines.rfind("slidesaver: enter sound 1 (.wav): not played: ", 0), 0u) << lines;
  EXPECT_NE(lines.find("\nslidesaver: long: played from its file: longer than the 1 s kept "
                       "decoded\n"),
            std::string::npos)
      << lines;
  {
    MonitorRecording rec(Path(QStringLiteral("next.raw")));
    ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
    player.LoadEnterSound(1);
    player.LoadEnterSound(0);
    HeardFor(Path(QStringLiteral("next.raw")), 0.35, 10000);
    EXPECT_GT(LoudSeconds(rec.Stop()), 0.35) << "the show's next sound was not heard";
  }
  {
    MonitorRecording rec(Path(QStringLiteral("long.raw")));
    ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
    player.LoadEnterSound(2);
    HeardFor(Path(QStringLiteral("long.raw")), 1.0, 10000);
    EXPECT_GT(LoudSeconds(rec.Stop()), 1.0) << "the long sound was not heard";
  }
  player.Stop();
  EXPECT_FALSE(file_player_.FileName().isEmpty());
  EXPECT_FALSE(QFile::exists(file_player_.FileName())) << "the long sound's file is removed";
}

// The next slide's sound stops the one still playing: after the switch only the new sound
// (and what the output had buffered of the old) is heard, not the rest of the old one.
TEST_F(EnterSoundPlayerTest, NextSoundStopsTheOnePlaying) {
  EnterSoundPlayer player(file_player_, {SourceOf(testsupport::WavBytes(3.0, 440), "long"),
                                         SourceOf(testsupport::WavBytes(0.3, 880), "short")});
  ASSERT_TRUE(AllSettled(player));
  const QString file = Path(QStringLiteral("switch.raw"));
  MonitorRecording rec(file);
  QString error;
  ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
  player.LoadEnterSound(0);
  HeardFor(file, 0.3, 10000);
  player.LoadEnterSound(1);
  // Until the recording runs two seconds past the switch, well within the old sound's end.
  const size_t switched = static_cast<size_t>(QFileInfo(file).size() / 2);
  const size_t wanted = switched + 2 * testsupport::PulseAudioServer::kRate;
  WaitUntil([&] { return static_cast<size_t>(QFileInfo(file).size() / 2) >= wanted; }, 10000);
  std::vector<int16_t> samples = rec.Stop();
  ASSERT_GE(samples.size(), wanted);
  samples.erase(samples.begin(), samples.begin() + static_cast<long>(switched));
  const double after = LoudSeconds(samples);
  EXPECT_GT(after, 0.25) << "the new sound was not heard";
  EXPECT_LT(after, 0.6) << "the old sound went on";
}

}  // namespace
}  // namespace sound
