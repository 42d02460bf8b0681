#pragma once

#include <QString>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Programs.h"

namespace testsupport {

// Sound files made at test time, so that every fixture can be regenerated.

// A mono 16-bit PCM WAV of a sine tone.
inline QByteArray WavBytes(double seconds, double hz = 440.0, int rate = 22050) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  QByteArray out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](uint16_t v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
  };
  out.append("RIFF");
  u32(36 + frames * 2);
  out.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.append("data");
  u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate))));
  return out;
}

// A one-track MIDI file: `notes` quarter notes of a piano at 120 beats a minute.
inline QByteArray MidiBytes(int notes = 2) {
  QByteArray track;
  for (int n = 0; n < notes; ++n) {
    const char on[] = {0x00, char(0x90), char(60 + 4 * n), 0x70};
    const char off[] = {0x60, char(0x80), char(60 + 4 * n), 0x00};  // delta 96 ticks
    track.append(on, 4);
    track.append(off, 4);
  }
  const char end[] = {0x00, char(0xff), 0x2f, 0x00};
  track.append(end, 4);
  QByteArray out("MThd");
  const char header[] = {0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  out.append(header, 10);
  out.append("MTrk");
  const uint32_t size = track.size();
  const char len[] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
  out.append(len, 4);
  out.append(track);
  return out;
}

// Runs a GStreamer pipeline with its command-line tool; each word is one argument, no
// shell (the temporary paths hold no spaces).
inline bool RunGstLaunch(const QString& pipeline, QString* error) {
  const ToolRun run =
      RunProgram(QStringLiteral("gst-launch-1.0"),
                 QStringList{QStringLiteral("-q")} + pipeline.split(' ', Qt::SkipEmptyParts),
                 QProcessEnvironment::systemEnvironment(), 60000);
  if (run.code != 0) {
    *error = QStringLiteral("gst-launch-1.0 failed (status %1): ").arg(run.code) +
             QString::fromStdString(run.out + run.err);
    return false;
  }
  return true;
}

// Encodes a tone with GStreamer's command-line tool: `encoder` is the element chain after
// the raw audio, for example "lamemp3enc" or "vorbisenc ! oggmux".
inline bool EncodeTone(const QString& path, const QString& encoder, double seconds,
                       QString* error) {
  const int buffers = static_cast<int>(seconds * 44100 / 1024);
  const QString pipeline =
      QStringLiteral(
          "audiotestsrc num-buffers=%1 samplesperbuffer=1024 freq=440 volume=0.4 ! "
          "audioconvert ! audioresample ! %2 ! filesink location=%3")
          .arg(buffers)
          .arg(encoder, path);
  return RunGstLaunch(pipeline, error);
}

// A video clip of moving colour bars (no sound) made with GStreamer's command-line tool:
// `encoder` is the element chain after the raw video, for example "x264enc ! mp4mux".
inline bool EncodeClip(const QString& path, const QString& encoder, double seconds, int width,
                       int height, QString* error) {
  constexpr int kRate = 25;
  const QString pipeline =
      QStringLiteral(
          "videotestsrc num-buffers=%1 pattern=smpte horizontal-speed=8 ! "
          "video/x-raw,width=%2,height=%3,framerate=%4/1 ! videoconvert ! %5 ! "
          "filesink location=%6")
          .arg(static_cast<int>(seconds * kRate))
          .arg(width)
          .arg(height)
          .arg(kRate)
          .arg(encoder, path);
  return RunGstLaunch(pipeline, error);
}

}  // namespace testsupport
