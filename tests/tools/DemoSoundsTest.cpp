// The demo's tune and chime, made by demomedia's own code, decoded by GStreamer as the
// show's player decodes them (the MIDI file through the sound font): each must play for its
// length and be heard, without reaching full scale.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "demomedia/DemoSounds.h"
#include "tools/SaverpackFixture.h"

namespace {

struct Decoded {
  double seconds = 0;
  double rms = 0;   // of full scale
  double peak = 0;  // of full scale
  std::string error;
};

constexpr int kRate = 22050;

// Decodes `bytes` to 16-bit mono PCM with gst-launch and measures it.
Decoded Decode(const QByteArray& bytes, const QString& name) {
  Decoded out;
  QTemporaryDir dir;
  const QString in = dir.filePath(name);
  const QString raw = dir.filePath("decoded.raw");
  Save(in.toStdString(), bytes.toStdString());
  QProcess gst;
  gst.start("gst-launch-1.0", {"-q", "filesrc", "location=" + in, "!", "decodebin", "!",
                               "audioconvert", "!", "audioresample", "!",
                               QString("audio/x-raw,format=S16LE,channels=1,rate=%1").arg(kRate),
                               "!", "filesink", "location=" + raw});
  if (!gst.waitForFinished(60000) || gst.exitCode() != 0) {
    out.error =
        gst.readAllStandardError().toStdString() + gst.readAllStandardOutput().toStdString();
    return out;
  }
  const std::string pcm = Load(raw.toStdString());
  const size_t n = pcm.size() / 2;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * i]) |
                                        (static_cast<uint8_t>(pcm[2 * i + 1]) << 8));
    sum += double(v) * v;
    out.peak = std::max(out.peak, std::abs(v) / 32768.0);
  }
  out.seconds = double(n) / kRate;
  out.rms = n ? std::sqrt(sum / n) / 32768.0 : 0;
  return out;
}

TEST(DemoSounds, TuneAndChimePlayForTheirLengthAndAreHeard) {
  struct Case {
    const char* name;
    QByteArray bytes;
    double min_seconds, max_seconds;
  };
  const Case cases[] = {
      {"tune.mid", demomedia::TuneMidi(), 15.5, 18.5},  // 32 beats at 120 a minute, a tail
      {"chime.wav", demomedia::ChimeWav(), 0.69, 0.71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bytes, c.name);
    ASSERT_EQ(d.error, "");
    EXPECT_GE(d.seconds, c.min_seconds);
    EXPECT_LE(d.seconds, c.max_seconds);
    EXPECT_GT(d.rms, 0.005);  // -46 dB: quiet, but heard
    EXPECT_LT(d.peak, 0.99);
  }
}

}  // namespace
