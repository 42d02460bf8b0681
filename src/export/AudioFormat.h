#pragma once

// The export's one sound format: interleaved stereo float samples at 48 kHz, what every
// decoder delivers and the encoders take.

namespace showexport {

inline constexpr int kAudioRate = 48000;
inline constexpr int kAudioChannels = 2;

}  // namespace showexport
