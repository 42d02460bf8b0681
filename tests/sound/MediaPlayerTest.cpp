#include "sound/MediaPlayer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <optional>

#include "support/PulseAudioServer.h"
#include "support/TestMedia.h"
#include "support/Wait.h"

namespace sound {
namespace {

using testsupport::MonitorRecording;
using testsupport::WaitUntil;

class MediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::SharedPulseAudio().running)
        << "no sound server: " << testsupport::SharedPulseAudio().error.toStdString();
    ASSERT_TRUE(dir_.isValid());
    player_.SetNotify([this](NotifyCode code) { codes_.push_back(code); });
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Plays the file to its end (or failure) and returns the notifications seen meanwhile.
  std::vector<NotifyCode> PlayToEnd(const QString& file, int timeout_ms = 15000) {
    codes_.clear();
    player_.SetFileName(file);
    if (!player_.Open()) return {};
    player_.Play();
    WaitUntil([this] { return !codes_.empty(); }, timeout_ms);
    // A second notification for one Play would be a fault: give it the chance to come.
    testsupport::HoldsFor([this] { return codes_.size() <= 1; }, 100);
    return codes_;
  }

  QTemporaryDir dir_;
  MediaPlayer player_;
  std::vector<NotifyCode> codes_;
};

struct FormatCase {
  const char* name;
  const char* encoder;  // null: written by the test itself
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class MediaPlayerFormatTest : public MediaPlayerTest,
                              public ::testing::WithParamInterface<FormatCase> {};

// Every format a saver may carry reaches its end with a successful notification, and the
// sound really comes out of the device.
TEST_P(MediaPlayerFormatTest, PlaysToItsEndAudibly) {
  const FormatCase& c = GetParam();
  const QString file = Path(QStringLiteral("tone.") + c.name);
  QString error;
  if (c.encoder) {
    ASSERT_TRUE(testsupport::EncodeTone(file, c.encoder, 0.6, &error)) << error.toStdString();
  } else if (QString(c.name) == "mid") {
    ASSERT_TRUE(testsupport::WriteFile(file, testsupport::MidiBytes(2)));
  } else {
    ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(0.6)));
  }
  MonitorRecording rec(Path(QStringLiteral("monitor.raw")));
  ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
  const std::vector<NotifyCode> codes = PlayToEnd(file);
  const std::vector<int16_t> samples = rec.Stop();
  ASSERT_EQ(codes, std::vector<NotifyCode>{NotifyCode::kSuccessful})
      << c.name << ": " << player_.ErrorString().toStdString();
  EXPECT_GT(testsupport::Peak(samples), 1000) << c.name << " was silent";
  player_.Close();
}

INSTANTIATE_TEST_SUITE_P(Formats, MediaPlayerFormatTest,
                         ::testing::Values(FormatCase{"wav", nullptr}, FormatCase{"mid", nullptr},
                                           FormatCase{"mp3", "lamemp3enc"},
                                           FormatCase{"ogg", "vorbisenc ! oggmux"},
                                           FormatCase{"wma", "avenc_wmav2 ! asfmux"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Volume 0 is silence, and it stays set when a failed file made the control start afresh.
TEST_F(MediaPlayerTest, VolumeZeroIsSilentButStillEnds) {
  const QString junk = Path(QStringLiteral("junk.ogg"));
  ASSERT_TRUE(testsupport::WriteFile(junk, QByteArray(4096, 'y')));
  const QString file = Path(QStringLiteral("tone.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(0.5)));
  player_.SetVolume(0.0f);
  ASSERT_EQ(PlayToEnd(junk), std::vector<NotifyCode>{NotifyCode::kFailure});
  QString error;
  MonitorRecording rec(Path(QStringLiteral("monitor.raw")));
  ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
  EXPECT_EQ(PlayToEnd(file), std::vector<NotifyCode>{NotifyCode::kSuccessful});
  EXPECT_EQ(testsupport::Peak(rec.Stop()), 0);
}

// Rewind and Play again: a second end, as a single video slide loops.
TEST_F(MediaPlayerTest, RewindPlaysAgain) {
  const QString file = Path(QStringLiteral("tone.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(0.3)));
  ASSERT_EQ(PlayToEnd(file), std::vector<NotifyCode>{NotifyCode::kSuccessful});
  codes_.clear();
  player_.Rewind();
  player_.Play();
  ASSERT_TRUE(WaitUntil([this] { return !codes_.empty(); }, 10000));
  EXPECT_EQ(codes_, std::vector<NotifyCode>{NotifyCode::kSuccessful});
}

// Close stops at once and reports nothing, not even an end that was already on its way.
TEST_F(MediaPlayerTest, CloseReportsNothing) {
  const QString file = Path(QStringLiteral("tone.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(0.3)));
  player_.SetFileName(file);
  ASSERT_TRUE(player_.Open());
  player_.Play();
  ASSERT_TRUE(WaitUntil([this] { return player_.Position() > 0; }, 10000));
  player_.Close();
  EXPECT_TRUE(testsupport::HoldsFor([this] { return codes_.empty(); }, 1000));
  EXPECT_TRUE(codes_.empty());
  EXPECT_EQ(player_.FileName(), file) << "the name stays for its owner to delete the file";
  player_.Close();  // closing twice is harmless
}

TEST_F(MediaPlayerTest, FailuresAreReportedAsOtherThanSuccess) {
  // A missing file does not open; playing anyway fails from the event loop.
  player_.SetFileName(Path(QStringLiteral("missing.wav")));
  EXPECT_FALSE(player_.Open());
  EXPECT_FALSE(player_.ErrorString().isEmpty());
  codes_.clear();
  player_.Play();
  EXPECT_TRUE(codes_.empty()) << "never reported from inside Play";
  ASSERT_TRUE(WaitUntil([this] { return !codes_.empty(); }, 2000));
  EXPECT_EQ(codes_, std::vector<NotifyCode>{NotifyCode::kFailure});

  // A file that exists but holds no sound.
  const QString junk = Path(QStringLiteral("junk.mp3"));
  ASSERT_TRUE(testsupport::WriteFile(junk, QByteArray(4096, 'x')));
  EXPECT_EQ(PlayToEnd(junk), std::vector<NotifyCode>{NotifyCode::kFailure});
  EXPECT_FALSE(player_.ErrorString().isEmpty());
}

TEST_F(MediaPlayerTest, VideoHasItsSizeAndFramesReachTheDisplay) {
  const QString file = Path(QStringLiteral("clip.ogv"));
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("gst-launch-1.0"),
          QStringList{"-q", "videotestsrc", "num-buffers=15", "!",
                      "video/x-raw,width=64,height=48,framerate=30/1", "!", "theoraenc", "!",
                      "oggmux", "!", "filesink", "location=" + file});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAll().toStdString();

  QWidget panel;
  panel.resize(200, 150);
  player_.SetFileName(file);
  ASSERT_TRUE(player_.Open());
  EXPECT_EQ(player_.VideoSize(), QSize(64, 48));
  player_.SetDisplay(&panel);
  player_.SetDisplayRect(QRect(0, 0, 200, 150));
  ASSERT_NE(player_.VideoSink(), nullptr);
  std::optional<QSize> frame_size;
  QObject::connect(player_.VideoSink(), &QVideoSink::videoFrameChanged, &panel,
                   [&](const QVideoFrame& f) { frame_size = f.size(); });
  codes_.clear();
  player_.Play();
  ASSERT_TRUE(WaitUntil([this] { return !codes_.empty(); }, 15000));
  EXPECT_EQ(codes_, std::vector<NotifyCode>{NotifyCode::kSuccessful});
  ASSERT_TRUE(frame_size.has_value());
  EXPECT_EQ(*frame_size, QSize(64, 48));
  player_.Close();
  player_.SetDisplay(nullptr);
}

TEST_F(MediaPlayerTest, SoundHasNoVideoSize) {
  const QString file = Path(QStringLiteral("tone.wav"));
  ASSERT_TRUE(testsupport::WriteFile(file, testsupport::WavBytes(0.2)));
  player_.SetFileName(file);
  ASSERT_TRUE(player_.Open());
  EXPECT_TRUE(player_.VideoSize().isEmpty());
}

// The picture size a clip's headers declare, read without decoding: a normal clip, an AVI
// of 30000 x 30000 JPEG frames (a small clip whose headers and frames say so; decoding one
// would take more than a gigabyte) and a sound.
TEST(MediaProbeTest, DeclaredSizeIsReadWithoutDecoding) {
  QTemporaryDir dir;
  const QString clip = dir.filePath("clip.mp4");
  const QString giant = dir.filePath("giant.avi");
  const QString tone = dir.filePath("tone.wav");
  QString error;
  ASSERT_TRUE(testsupport::EncodeClip(clip, "x264enc ! mp4mux", 0.2, 176, 144, &error))
      << error.toStdString();
  ASSERT_TRUE(testsupport::EncodeClip(giant, "jpegenc ! avimux", 0.1, 64, 64, &error))
      << error.toStdString();
  ASSERT_TRUE(testsupport::WriteFile(tone, testsupport::WavBytes(0.2)));
  QFile f(giant);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  auto put = [&bytes](qsizetype at, quint32 v, bool big_endian16) {
    if (big_endian16) {
      bytes[at] = char(v >> 8);
      bytes[at + 1] = char(v);
    } else {
      for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (8 * i));
    }
  };
  for (qsizetype at = bytes.indexOf("avih"); at >= 0; at = bytes.indexOf("avih", at + 4)) {
    put(at + 40, 30000, false);  // the main header's width and height
    put(at + 44, 30000, false);
  }
  for (qsizetype at = bytes.indexOf("strf"); at >= 0; at = bytes.indexOf("strf", at + 4)) {
    put(at + 12, 30000, false);  // the stream format's width and height
    put(at + 16, 30000, false);
  }
  for (qsizetype at = bytes.indexOf("\xff\xc0"); at >= 0; at = bytes.indexOf("\xff\xc0", at + 2)) {
    put(at + 5, 30000, true);  // each frame's own height and width
    put(at + 7, 30000, true);
  }
  f.seek(0);
  f.write(bytes);
  f.close();

  MediaPlayer player;
  player.SetFileName(clip);
  EXPECT_EQ(player.DeclaredVideoSize(), QSize(176, 144));
  player.SetFileName(giant);
  EXPECT_EQ(player.DeclaredVideoSize(), QSize(30000, 30000));
  player.SetFileName(tone);
  EXPECT_EQ(player.DeclaredVideoSize(), QSize());
  player.SetFileName(dir.filePath("missing.mp4"));
  EXPECT_EQ(player.DeclaredVideoSize(), QSize());
}

}  // namespace
}  // namespace sound
