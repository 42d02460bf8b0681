/*
 * Makes a fresh temporary folder holding six small files, five with a short header-like prefix and
 * filler and one empty, and returns its path so fuzzers can resolve manifest media names against
 * it.
 */
#include "fuzz/FuzzMedia.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

std::string WriteFuzzMedia() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "slidesaver-fuzz-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure the process
  // aborts rather than hand back a path to no folder.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path dir(pattern);
  const std::pair<const char*, std::string> files[] = {
      {"a.bmp", "BM" + std::string(60, '\x11')},
      {"b.png", "\x89PNG\r\n\x1a\n" + std::string(200, 'p')},
      {"c.gif", "GIF89a" + std::string(40, '\x00')},
      {"d.wav", "RIFF" + std::string(100, 'w')},
      {"e.mid", "MThd" + std::string(30, '\x7f')},
      {"empty.bin", ""},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  return dir.string();
}

}  // namespace fuzz
