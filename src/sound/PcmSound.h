#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// A decoded sound, ready for the output: interleaved 16-bit stereo at one fixed rate, so
// that every sound of a show goes through the one output stream opened at start.
struct PcmSound {
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr size_t kBytesPerSecond = size_t{kRate} * kChannels * sizeof(int16_t);

  std::vector<int16_t> samples;

  size_t Bytes() const { return samples.size() * sizeof(int16_t); }
};

}  // namespace sound
