/*
 * Builds show packages for the export tests, runs the saverpack tool on them and decodes what it
 * writes. PictureSlide and ShowOf assemble a PackageDescription. ExportTest::WriteShow writes it
 * into the per-test folder together with the runtime made in SetUp, so it needs SetUp to have run
 * first. Saverpack runs the tool on the written file, and Decode plays its output through one
 * GStreamer pipeline whose video and audio appsinks fill a shared Decoded. MaxChannelDifference
 * and ToneLevel then measure the decoded pictures and sound.
 */
#pragma once

// Packages for export tests written by the package writer, the saverpack program run as a
// user runs it, and its output decoded back through GStreamer.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "package/format/PackageWriter.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Programs.h"
#include "support/Saver.h"

namespace exporttest {

namespace fs = std::filesystem;

using testsupport::kSaverpack;
using testsupport::ToolRun;

// The child gets the caller's environment unless a test passes its own, as the failure tests do to
// hide a plugin or the Flash player.
inline ToolRun Saverpack(const QStringList& args, const QProcessEnvironment& env =
                                                      QProcessEnvironment::systemEnvironment()) {
  return testsupport::RunProgram(QString::fromLatin1(kSaverpack), args, env);
}

inline QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

using testsupport::Bytes;
using testsupport::Plain;

// One slide showing `picture`, changing to it with `effect` at `speed`.
inline package::SlideEntry PictureSlide(const QImage& picture, int effect, int speed) {
  package::SlideEntry slide;
  slide.record.FileExt = ".BMP";
  slide.media.bytes = testsupport::EncodeBytes(picture);
  // One byte holds the effect number, so a value such as 115 is stored as that single char; tests
  // that clear ItemEffects leave the slide with no effect byte at all.
  slide.record.ItemEffects = std::string(1, static_cast<char>(effect));
  slide.record.ItemEffectSpeed = speed;
  return slide;
}

inline package::PackageDescription ShowOf(std::vector<package::SlideEntry> slides, int seconds) {
  package::PackageDescription d;
  d.strings.Title = "Export Test";
  d.trailer.Seconds = seconds;
  d.trailer.AllowPresentation = true;
  d.slides = std::move(slides);
  return d;
}

// What the output holds: every video frame (RGB32) and the sound as mono samples at 48 kHz.
struct Decoded {
  std::vector<QImage> frames;
  std::vector<float> samples;
  std::string error;
};

namespace detail {

// Both appsink callbacks share one Collector and may run on different streaming threads, so every
// append to out's vectors happens under lock.
struct Collector {
  std::mutex lock;
  Decoded* out = nullptr;
};

inline GstFlowReturn OnVideo(GstAppSink* sink, gpointer data) {
  auto* c = static_cast<Collector*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // A null sample means the sink has reached end of stream, so the callback reports EOS instead of
  // touching the Collector.
  if (!sample) return GST_FLOW_EOS;
  GstCaps* caps = gst_sample_get_caps(sample);
  int w = 0, h = 0;
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  gst_structure_get_int(s, "width", &w);
  gst_structure_get_int(s, "height", &h);
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // The QImage only wraps the mapped bytes, so copy() must be taken before the buffer is
    // unmapped below.
    QImage image(map.data, w, h, w * 4, QImage::Format_RGB32);
    std::lock_guard<std::mutex> guard(c->lock);
    c->out->frames.push_back(image.copy());
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

inline GstFlowReturn OnAudio(GstAppSink* sink, gpointer data) {
  auto* c = static_cast<Collector*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_EOS;
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Decode's caps fix the audio to mono F32LE, so the mapped bytes are floats and map.size /
    // sizeof(float) is the sample count.
    const auto* f = reinterpret_cast<const float*>(map.data);
    std::lock_guard<std::mutex> guard(c->lock);
    c->out->samples.insert(c->out->samples.end(), f, f + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace detail

// Decodes a file written by the export (any of its containers). `with_audio`: the file has
// a sound stream.
inline Decoded Decode(const fs::path& file, bool with_audio = true) {
  // GStreamer is initialised once per process; later calls skip this.
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  Decoded out;
  // BGRx caps make each frame's bytes readable as Format_RGB32, and sync=false lets the sinks take
  // samples as fast as decoding runs rather than in real time.
  std::string description =
      "filesrc name=src ! decodebin name=d d. ! queue ! videoconvert ! "
      "video/x-raw,format=BGRx ! appsink name=v sync=false";
  if (with_audio) {
    description +=
        " d. ! queue ! audioconvert ! audioresample ! "
        "audio/x-raw,format=F32LE,rate=48000,channels=1 ! appsink name=a sync=false";
  }
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  // On any parse error the message goes into error and no frames are collected.
  if (error) {
    out.error = error->message;
    g_error_free(error);
    return out;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  // The path is set as a property after parsing, so it never has to be quoted inside the
  // description.
  g_object_set(src, "location", file.c_str(), nullptr);
  gst_object_unref(src);
  detail::Collector collector;
  collector.out = &out;
  GstAppSinkCallbacks video{};
  video.new_sample = detail::OnVideo;
  GstElement* v = gst_bin_get_by_name(GST_BIN(pipeline), "v");
  // The collector lives in this stack frame; callbacks may reach it only until the pipeline is set
  // to NULL below, which happens before returning.
  gst_app_sink_set_callbacks(GST_APP_SINK(v), &video, &collector, nullptr);
  gst_object_unref(v);
  if (with_audio) {
    GstAppSinkCallbacks audio{};
    audio.new_sample = detail::OnAudio;
    GstElement* a = gst_bin_get_by_name(GST_BIN(pipeline), "a");
    gst_app_sink_set_callbacks(GST_APP_SINK(a), &audio, &collector, nullptr);
    gst_object_unref(a);
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // This waits up to 60 s for end of stream or an error. Frames gathered before an error stay in
  // out alongside the message.
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!message) {
    out.error = "no end of stream within 60 s";
  } else {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* err = nullptr;
      gst_message_parse_error(message, &err, nullptr);
      out.error = err ? err->message : "decoding failed";
      if (err) g_error_free(err);
    }
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  // Going to NULL stops the streaming threads, so no callback runs after collector goes out of
  // scope.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return out;
}

// The largest difference of one colour channel between two pictures of one size.
inline int MaxChannelDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  // 256 is above any real channel difference (at most 255), so a size mismatch reads worse than
  // any pair of pictures.
  if (x.size() != y.size()) return 256;
  int worst = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])),
                        std::abs(qGreen(p[col]) - qGreen(q[col])),
                        std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
  }
  return worst;
}

// The strength of `hz` in samples [from, from + count) of 48 kHz mono sound (Goertzel),
// as an amplitude: a full-scale sine gives about 1.
inline double ToneLevel(const std::vector<float>& samples, size_t from, size_t count, double hz) {
  // A range past the end gives 0 rather than reading beyond samples.
  if (from + count > samples.size()) return 0.0;
  // Goertzel works with the target frequency as an angle per sample: 880 Hz at 48 kHz gives about
  // 0.115 radians.
  const double w = 2 * M_PI * hz / 48000.0;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + count; ++i) {
    const double s0 = samples[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // This is the squared magnitude of the frequency bin. A sine of amplitude A over count samples
  // gives a magnitude near A * count / 2, so the return value is near A. The max guards against a
  // slightly negative power from rounding.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// A folder per test, removed afterwards.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSaverpack)) << "build the saverpack target first";
    dir_ = testsupport::FreshTestFolder("export");
    // The runtime is made inside the test folder, and every show written by WriteShow refers to
    // it.
    runtime_ = testsupport::StandInRuntime(Q(dir_));
  }
  // The folder is removed whatever the test's outcome.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteShow(const package::PackageDescription& d, const std::string& name = "Show.scr") {
    const fs::path path = dir_ / name;
    testsupport::WriteSaverFile(path.string(), d, runtime_.string());
    return path;
  }

  fs::path dir_;
  fs::path runtime_;
};

}  // namespace exporttest
