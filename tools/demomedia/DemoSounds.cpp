#include "DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace demomedia {
namespace {

constexpr int kTicksPerBeat = 480;

void Put16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v >> 8)).append(static_cast<char>(v & 0xFF));
}
void Put32(QByteArray& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v >> 16));
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
}
void PutLe16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
}
void PutLe32(QByteArray& out, uint32_t v) {
  PutLe16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutLe16(out, static_cast<uint16_t>(v >> 16));
}
// MIDI's variable-length quantity: 7 bits a byte, high bit set on all but the last.
void PutVarLen(QByteArray& out, uint32_t v) {
  char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<char>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n > 1) out.append(static_cast<char>(bytes[--n] | 0x80));
  out.append(bytes[0]);
}

struct NoteEvent {
  uint32_t tick;
  uint8_t status;  // 0x90 | channel (on) or 0x80 | channel (off)
  uint8_t key;
  uint8_t velocity;
};

// Notes of one voice as {key, beats}; key 0 is a rest.
void AddVoice(std::vector<NoteEvent>& events, int channel, uint8_t velocity,
              std::initializer_list<std::pair<int, double>> notes) {
  uint32_t tick = 0;
  for (const auto& [key, beats] : notes) {
    const auto length = static_cast<uint32_t>(beats * kTicksPerBeat);
    if (key > 0) {
      const auto k = static_cast<uint8_t>(key);
      events.push_back({tick, static_cast<uint8_t>(0x90 | channel), k, velocity});
      events.push_back({tick + length - 10, static_cast<uint8_t>(0x80 | channel), k, 0});
    }
    tick += length;
  }
}

}  // namespace

QByteArray TuneMidi() {
  std::vector<NoteEvent> events;
  // A gentle tune in C major, 8 bars of 4/4 at 120 beats a minute.
  AddVoice(events, 0, 120,
           {{72, 1},   {76, 1}, {79, 1.5}, {76, 0.5}, {77, 1}, {74, 1}, {71, 2}, {72, 1}, {74, 1},
            {76, 1},   {77, 1}, {79, 3},   {0, 1},    {81, 1}, {79, 1}, {77, 1}, {76, 1}, {74, 1.5},
            {76, 0.5}, {77, 2}, {76, 1},   {74, 1},   {71, 1}, {74, 1}, {72, 4}});
  AddVoice(
      events, 1, 72,
      {{48, 4}, {43, 4}, {45, 4}, {41, 2}, {43, 2}, {41, 4}, {43, 4}, {41, 2}, {43, 2}, {48, 4}});
  std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
    // At the same tick a note ends before the next begins.
    if (a.tick != b.tick) return a.tick < b.tick;
    return (a.status & 0xF0) < (b.status & 0xF0);
  });

  QByteArray track;
  PutVarLen(track, 0);  // tempo: 500000 microseconds a beat
  track.append("\xFF\x51\x03\x07\xA1\x20", 6);
  PutVarLen(track, 0);  // channel 0: vibraphone
  track.append("\xC0\x0B", 2);
  PutVarLen(track, 0);  // channel 1: acoustic bass
  track.append("\xC1\x20", 2);
  uint32_t last = 0;
  for (const NoteEvent& e : events) {
    PutVarLen(track, e.tick - last);
    last = e.tick;
    track.append(static_cast<char>(e.status))
        .append(static_cast<char>(e.key))
        .append(static_cast<char>(e.velocity));
  }
  PutVarLen(track, kTicksPerBeat);  // a beat of silence before the end
  track.append("\xFF\x2F\x00", 3);

  QByteArray file("MThd");
  Put32(file, 6);
  Put16(file, 0);  // format 0: one track
  Put16(file, 1);
  Put16(file, kTicksPerBeat);
  file.append("MTrk");
  Put32(file, static_cast<uint32_t>(track.size()));
  file.append(track);
  return file;
}

QByteArray ChimeWav() {
  constexpr int kRate = 44100;
  constexpr double kSeconds = 0.7;
  const int frames = static_cast<int>(kRate * kSeconds);
  QByteArray samples;
  samples.reserve(frames * 2);
  // E6 then G6, each with a few inharmonic partials and a quick decay, as a small bell.
  const double starts[] = {0.0, 0.12};
  const double pitches[] = {1318.5, 1568.0};
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (int n = 0; n < 2; ++n) {
      const double local = t - starts[n];
      if (local < 0) continue;
      const double attack = std::min(1.0, local / 0.004);
      const double envelope = attack * std::exp(-local * 6.0);
      const double f = pitches[n];
      v += envelope * (0.6 * std::sin(2 * M_PI * f * local) +
                       0.25 * std::sin(2 * M_PI * f * 2.76 * local) * std::exp(-local * 8) +
                       0.15 * std::sin(2 * M_PI * f * 5.4 * local) * std::exp(-local * 14));
    }
    // Both notes together stay below full scale.
    const auto s = static_cast<int16_t>(std::lround(std::clamp(v * 0.45, -1.0, 1.0) * 32767));
    PutLe16(samples, static_cast<uint16_t>(s));
  }
  QByteArray file("RIFF");
  PutLe32(file, static_cast<uint32_t>(36 + samples.size()));
  file.append("WAVEfmt ");
  PutLe32(file, 16);
  PutLe16(file, 1);  // PCM
  PutLe16(file, 1);  // mono
  PutLe32(file, kRate);
  PutLe32(file, kRate * 2);
  PutLe16(file, 2);
  PutLe16(file, 16);
  file.append("data");
  PutLe32(file, static_cast<uint32_t>(samples.size()));
  file.append(samples);
  return file;
}

}  // namespace demomedia
