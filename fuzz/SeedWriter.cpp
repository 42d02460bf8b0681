// Writes the fuzzers' starting corpora at build time, from our own writers, so they start
// from well-formed input: OUT/package (saver files), OUT/manifest (manifests naming the
// fuzz media files), OUT/registry (settings files).
//   fuzz_seeds OUT

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/format/PackageWriter.h"
#include "platform/RegistryFormat.h"

namespace {

namespace fs = std::filesystem;

// A linear congruential sequence whose bytes are bits 16 to 23 of each new state, so one size and
// seed always give the same bytes; with seed 1 the state becomes 1103527590, shifted 16838, and
// the first byte is 198.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// False when the file cannot be opened or written; main turns that into exit code 1.
bool Write(const fs::path& file, const void* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return out.good();
}

bool Write(const fs::path& file, const std::string& text) {
  return Write(file, text.data(), text.size());
}

// Three descriptions: an empty one, one with strings, background, logo, three slides, a mask, an
// enter sound and a compressed melody, and that same one with preview picture and both banners
// added.
std::vector<package::PackageDescription> Packages() {
  std::vector<package::PackageDescription> all;
  all.emplace_back();  // no slides at all

  package::PackageDescription d;
  d.strings.Title = "Seed Saver";
  d.strings.EffectList = std::string("\x01\x41\x73", 3);
  d.strings.ExitLink = "https://example.org/";
  d.trailer.Seconds = 5;
  d.trailer.EffectSpeed = 4;
  d.trailer.BackgroundExt = ".BMP";
  d.background = Pattern(64, 1);
  d.logo = Pattern(32, 2);
  d.trailer.LogoExt = ".PNG";
  for (int i = 0; i < 3; ++i) {
    package::SlideEntry slide;
    slide.record.FileExt = i == 1 ? ".GIF" : ".BMP";
    slide.record.CaptionText = "Caption";
    // Slide 0 points at the one mask added below and slide 2 at the one enter sound; the others
    // carry -1.
    slide.record.MaskIndex = i == 0 ? 0 : -1;
    slide.record.EnterSoundIndex = i == 2 ? 0 : -1;
    slide.media.bytes = Pattern(40 + 10 * i, 10 + i);
    // Slides 0 and 2 are stored compressed and slide 1 is not, so the corpus holds both stored
    // forms.
    slide.media.compressed = i % 2 == 0;
    d.slides.push_back(slide);
  }
  package::MaskEntry mask;
  mask.record.Format = 1;
  mask.media.bytes = Pattern(24, 20);
  d.masks.push_back(mask);
  package::EnterSoundEntry sound;
  sound.record.FileExt = ".WAV";
  sound.media.bytes = Pattern(16, 30);
  d.enter_sounds.push_back(sound);
  package::MelodyEntry melody;
  melody.record.FileExt = ".MID";
  melody.media.bytes = Pattern(20, 40);
  melody.media.compressed = true;
  d.melodies.push_back(melody);
  all.push_back(d);

  // The push_back above copied d, so these sections go only into the third description.
  d.preview_picture = Pattern(30, 50);
  d.config_banner = Pattern(30, 51);
  d.exit_banner = Pattern(30, 52);
  d.trailer.ExitBannerExt = ".JPG";
  all.push_back(d);
  return all;
}

// An empty manifest, one with strings, settings and two slides, and one naming every section and
// table; the file names are those WriteFuzzMedia creates.
const char* const kManifests[] = {
    "{}",
    R"({"strings": {"Title": "Seed", "EffectList": [1, 65, 120]},
        "settings": {"Seconds": 6, "Stretch": 4, "BackColor1": "0x00402000"},
        "slides": [{"file": "a.bmp", "CaptionText": "Hi", "Duration": 3},
                   {"file": "c.gif", "compressed": true, "ItemEffects": [45], "ItemEffectSpeed": 2}]})",
    R"({"logo": {"file": "b.png", "ext": ".PNG"}, "background": "a.bmp",
        "exitBanner": {"file": "c.gif"}, "previewPicture": "a.bmp", "configBanner": "a.bmp",
        "slides": [{"file": "b.png", "MaskIndex": 0, "EnterSoundIndex": 0}],
        "masks": [{"file": "b.png", "compressed": true}],
        "enterSounds": [{"file": "d.wav"}],
        "melodies": [{"file": "e.mid", "compressed": true}, {"file": "empty.bin", "FileExt": ".MP3"}]})",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
    return 2;
  }
  const fs::path out(argv[1]);
  // create_directories also makes OUT itself when it is missing.
  for (const char* corpus : {"package", "manifest", "registry"})
    fs::create_directories(out / corpus);

  // A few bytes stand in for the run-time: the package sits at the end of any file.
  const std::string runtime =
      "\x7F"
      "ELF run-time";
  int n = 0;
  for (const package::PackageDescription& d : Packages()) {
    auto package = package::BuildPackage(d);
    if (!package.ok()) {
      std::fprintf(stderr, "fuzz_seeds: %s\n", package.error().c_str());
      return 1;
    }
    std::vector<uint8_t> file(runtime.begin(), runtime.end());
    file.insert(file.end(), package.value().begin(), package.value().end());
    // Files are named seed-1, seed-2 and so on; n is reset before the manifests so each corpus
    // counts from 1.
    if (!Write(out / "package" / ("seed-" + std::to_string(++n)), file.data(), file.size()))
      return 1;
  }

  n = 0;
  for (const char* manifest : kManifests) {
    if (!Write(out / "manifest" / ("seed-" + std::to_string(++n)), manifest)) return 1;
  }

  platform::RegistryTree tree;
  platform::RegKeyData& key = tree.CreateKey({"Software", "Velmora", "Seed Saver"});
  key.Set({"Seconds", platform::RegType::kDword, 10, {}});
  key.Set({"Effect", platform::RegType::kString, 0, std::string("\x01\x05x", 3)});
  // The PlayList subkey of the saver key, the same two-level layout the registry fuzzer builds.
  platform::RegKeyData& list = tree.CreateKey({"Software", "Velmora", "Seed Saver", "PlayList"});
  list.Set({"item0", platform::RegType::kString, 0, "/home/me/a b=[c].mp3"});
  const std::string text = platform::SerializeRegistry(tree);
  if (!Write(out / "registry" / "seed-1", text)) return 1;
  // Seed-2 is seed-1 with three bad lines appended (a dword that is no number, a '[' that never
  // closes, plain text), so the corpus starts with a file the strict parse rejects and salvaging
  // must handle.
  if (!Write(out / "registry" / "seed-2", text + "Broken=dword:oops\n[x\nnoise\n")) return 1;
  return 0;
}
