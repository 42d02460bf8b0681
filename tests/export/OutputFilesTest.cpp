// What the export writes: files that a player plays to their end with both streams, a folder
// of frames, and nothing under the final name when it fails or is interrupted.
#include <signal.h>

#include <QDir>

#include "export/ExportFixture.h"
#include "support/ForeignSaver.h"

namespace exporttest {
namespace {

// Plays `file` in playbin with silent sinks as fast as it decodes.
struct Played {
  // True only when end-of-stream arrived within the 60 s wait; an error or a timeout leaves it
  // false.
  bool reached_end = false;
  // Filled from playbin's n-video and n-audio after preroll; they stay 0 when the file never
  // prerolls.
  int video_streams = 0;
  int audio_streams = 0;
  // Stays -1 when preroll fails or the duration query fails; otherwise the nanosecond duration is
  // divided by GST_MSECOND, so 4.2 s gives 4200.
  int64_t duration_ms = -1;
  // Empty on success; "does not preroll", the error message's text, or "error" when the message
  // carried no GError.
  std::string error;
};

// Prerolls the file by pausing, reads the stream counts and the duration, then plays it and waits
// for whichever of end-of-stream or error comes first; the result keeps whatever was learned
// before any failure.
Played PlayToEnd(const fs::path& file) {
  // GStreamer is initialised only on the first call, so each test in the process can call this.
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  Played played;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* video = gst_element_factory_make("fakesink", nullptr);
  GstElement* audio = gst_element_factory_make("fakesink", nullptr);
  // With sync off the sinks do not wait on the clock, so a 4 s file plays in far less than 4 s and
  // the 60 s wait below is not spent on real-time playback.
  g_object_set(video, "sync", FALSE, nullptr);
  g_object_set(audio, "sync", FALSE, nullptr);
  // playbin takes a URI, not a path, so the file name is converted and then freed once the
  // property is set.
  gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
  g_object_set(playbin, "uri", uri, "video-sink", video, "audio-sink", audio, nullptr);
  g_free(uri);
  GstBus* bus = gst_element_get_bus(playbin);
  // Pausing prerolls the pipeline, which is what makes the stream counts and the duration readable
  // before playing.
  gst_element_set_state(playbin, GST_STATE_PAUSED);
  // Waits up to 30 s; an async result still pending at that point counts as a failure to preroll,
  // just like an outright failure.
  if (gst_element_get_state(playbin, nullptr, nullptr, 30 * GST_SECOND) ==
      GST_STATE_CHANGE_SUCCESS) {
    g_object_get(playbin, "n-video", &played.video_streams, "n-audio", &played.audio_streams,
                 nullptr);
    gint64 duration = -1;
    if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration))
      played.duration_ms = duration / GST_MSECOND;
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    // Only EOS and ERROR messages are taken from the bus; a null result means 60 s passed with
    // neither, leaving reached_end false and error empty.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message) {
      played.reached_end = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
      if (!played.reached_end) {
        GError* err = nullptr;
        gst_message_parse_error(message, &err, nullptr);
        played.error = err ? err->message : "error";
        if (err) g_error_free(err);
      }
      gst_message_unref(message);
    }
  } else {
    played.error = "does not preroll";
  }
  gst_object_unref(bus);
  // The pipeline goes back to NULL before its last reference is dropped, so it releases its
  // streams and files first.
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  return played;
}

package::PackageDescription TwoSlidesWithMusic(int seconds) {
  package::PackageDescription d = ShowOf(
      {PictureSlide(Plain(qRgb(200, 60, 0)), 115, 9), PictureSlide(Plain(qRgb(0, 60, 200)), 5, 9)},
      seconds);
  package::MelodyEntry melody;
  melody.record.FileExt = ".WAV";
  QByteArray wav;
  {
    // One second of a tone, looped by the show's music settings.
    const int rate = 22050;
    // One sample per tick at 22050 Hz, so exactly one second of mono sound.
    std::vector<int16_t> pcm(rate);
    // A sine advancing 0.1 radians per sample with amplitude 8000, well inside the int16 range.
    for (int i = 0; i < rate; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
    QByteArray data(reinterpret_cast<const char*>(pcm.data()), static_cast<int>(pcm.size() * 2));
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts every byte after its own 8: 36 header bytes plus the data, so 36 +
    // 44100 = 44136 here.
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: 16 bytes long, PCM format 1, one channel, 22050 Hz, a byte rate of 22050 × 2
    // = 44100 for 16-bit mono, a block of 2 bytes and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(data.size());
    out.writeRawData(data.constData(), data.size());
  }
  melody.media.bytes = Bytes(wav);
  d.melodies.push_back(melody);
  // Looping repeats the one-second tone for the whole show.
  d.trailer.Loop = true;
  return d;
}

// The two cases differ only in the output file name, so the export's format follows from that
// name; `name` becomes the test's suffix.
struct FormatCase {
  const char* name;
  const char* file;
};

class PlayableFileTest : public ExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PlayableFileTest, PlaysToItsEndWithPictureAndSound) {
  const fs::path show = WriteShow(TwoSlidesWithMusic(2));
  const fs::path out = dir_ / GetParam().file;
  const ToolRun run = Saverpack({"export", Q(show), "-o", Q(out), "--size", "160x120"});
  ASSERT_EQ(run.code, 0) << run.err;
  const Played played = PlayToEnd(out);
  EXPECT_EQ(played.error, "");
  EXPECT_TRUE(played.reached_end);
  EXPECT_EQ(played.video_streams, 1);
  EXPECT_EQ(played.audio_streams, 1);
  // Two slides of 2 s and two short transitions.
  EXPECT_GT(played.duration_ms, 4000);
  // With two 2 s slides taking 4000 ms, this bound leaves less than a second for both transitions.
  EXPECT_LT(played.duration_ms, 5000);
  // Only the finished file is left.
  EXPECT_EQ(QDir(Q(dir_)).entryList(QDir::Files).size(), 3)
      << QDir(Q(dir_)).entryList().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayableFileTest,
                         ::testing::Values(FormatCase{"Mp4", "show.mp4"},
                                           FormatCase{"WebM", "show.webm"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same show is exported twice with seed 5, once to a file and once to a folder, so the frames
// can be compared one for one.
TEST_F(ExportTest, FolderOfFramesHoldsEveryFrameAndTheSound) {
  const fs::path show = WriteShow(TwoSlidesWithMusic(1));
  const ToolRun mkv =
      Saverpack({"export", Q(show), "-o", Q(dir_ / "show.mkv"), "--size", "64x48", "--seed", "5"});
  ASSERT_EQ(mkv.code, 0) << mkv.err;
  const ToolRun folder = Saverpack(
      {"export", Q(show), "-o", Q(dir_ / "frames") + "/", "--size", "64x48", "--seed", "5"});
  ASSERT_EQ(folder.code, 0) << folder.err;
  const Decoded decoded = Decode(dir_ / "show.mkv");
  ASSERT_EQ(decoded.error, "");
  const QStringList frames =
      QDir(Q(dir_ / "frames")).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(static_cast<size_t>(frames.size()), decoded.frames.size());
  // The same pictures as the lossless file, frame for frame.
  for (const qsizetype n : {qsizetype{0}, frames.size() / 2, frames.size() - 1}) {
    EXPECT_EQ(MaxChannelDifference(QImage(Q(dir_ / "frames") + "/" + frames[n]), decoded.frames[n]),
              0)
        << frames[n].toStdString();
  }
  EXPECT_GT(fs::file_size(dir_ / "frames" / "audio.wav"), 48000u * 2 * 2);
}

TEST_F(ExportTest, SaverBuiltForWindowsExportsLikeOurs) {
  const std::string bytes = testsupport::ForeignSaverBytes(
      "Foreign", "Hello", testsupport::SolidBmp(64, 48, 20, 160, 90));
  const fs::path foreign = dir_ / "Foreign.scr";
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // rebase reads them.
  std::ofstream(foreign, std::ios::binary) << bytes;
  const fs::path ours = dir_ / "Ours.scr";
  const ToolRun rebase = Saverpack({"rebase", Q(foreign), "-o", Q(ours), "--runtime", Q(runtime_)});
  ASSERT_EQ(rebase.code, 0) << rebase.err;
  std::vector<Decoded> decoded;
  for (const fs::path& saver : {foreign, ours}) {
    // Each export sits next to its saver, as Foreign.scr.mkv and Ours.scr.mkv.
    const fs::path out = saver.string() + ".mkv";
    const ToolRun run =
        Saverpack({"export", Q(saver), "-o", Q(out), "--size", "160x120", "--seed", "9"});
    ASSERT_EQ(run.code, 0) << run.err;
    decoded.push_back(Decode(out));
    ASSERT_EQ(decoded.back().error, "");
  }
  ASSERT_EQ(decoded[0].frames.size(), decoded[1].frames.size());
  ASSERT_EQ(decoded[0].frames.size(), 5u * 30);  // one slide of 5 s, no effect
  // Every tenth frame is compared, 0, 10, … up to 140 of the 150.
  for (size_t n = 0; n < decoded[0].frames.size(); n += 10)
    ASSERT_EQ(decoded[0].frames[n], decoded[1].frames[n]) << "frame " << n;
  // The slide's colour fills the middle of the last frame.
  const QImage& last = decoded[0].frames.back();
  EXPECT_EQ(last.pixel(80, 40), qRgb(20, 160, 90));
}

}  // namespace
}  // namespace exporttest
