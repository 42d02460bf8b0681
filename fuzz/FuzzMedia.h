#pragma once

// The small media files that fuzzed and seed manifests name: "a.bmp", "b.png", "c.gif",
// "d.wav", "e.mid" and the empty "empty.bin".

#include <string>

namespace fuzz {

// Writes the files into a fresh folder under the temporary folder; returns its path.
std::string WriteFuzzMedia();

}  // namespace fuzz
