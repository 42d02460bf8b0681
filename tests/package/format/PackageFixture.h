/*
 * Builds in-memory inputs for the package format tests: byte helpers, a deterministic pattern
 * generator, a zlib inflater for checking compressed items, a description that fills every trailer
 * field, string, section and table, and a wrapper that puts generated program bytes in front of a
 * package. RichDescription feeds BuildPackage and SaverBytes wraps the result. The reader tests
 * then expect the package to start at the program size.
 */
#pragma once

// Small packages for the format tests, written by the package writer at test time.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/format/PackageWriter.h"
#include "package/format/Records.h"

namespace package::testing {

// Copies the characters byte for byte, so string literals can serve as expected file contents.
inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Distinct, compressible-or-not content of `size` bytes.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  // The output depends only on size and seed. The seed is mixed once, then each byte takes bits 16
  // to 23 of a linear congruential state, so seeds 10, 11 and 12 give three different slide
  // payloads.
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// Inflates into a buffer of exactly size bytes. Any zlib failure, including output that would not
// fit, returns an empty vector, and a shorter result is trimmed to the length zlib reports.
inline std::vector<uint8_t> Inflate(const uint8_t* data, size_t packed, size_t size) {
  std::vector<uint8_t> out(size);
  uLongf out_size = static_cast<uLongf>(size);
  if (uncompress(out.data(), &out_size, data, static_cast<uLong>(packed)) != Z_OK) return {};
  out.resize(out_size);
  return out;
}

// A package that uses every section, every table, and plain as well as compressed items.
inline PackageDescription RichDescription() {
  PackageDescription d;
  PackageTrailer& t = d.trailer;
  t.Seconds = 7;
  t.DisplayOrder = 2;
  t.BackColor1 = 0x00112233;
  t.BackColor2 = -5;  // a system colour
  t.GradientStyleIndex = 8;
  t.BackPictureMode = 1;
  t.DesktopBackground = true;
  t.RandomGradient = true;
  t.Stretch = 4;
  t.Loop = false;
  t.ShuffleMelody = true;
  t.IntroItem = true;
  t.AllowCustomPlaylist = true;
  t.ExitMouseMove = false;
  t.WallpaperKey = true;
  t.HideSoundTab = true;
  t.HideBehaviorTab = true;
  t.EffectSpeed = 9;
  t.BackgroundExt = ".JPEG";  // all five characters, no terminator on file
  t.ExitBannerExt = ".GIF";
  t.LogoExt = ".BMP";
  t.LogoAnchor = 4;
  t.LogoX = -12;
  t.LogoY = 30;
  t.LogoTransparentColor = 0x00FF00FF;
  t.AllowPresentation = false;

  TSCVarSizeInfo& s = d.strings;
  s.Title = "Harbour Lights";
  s.AboutText = "Line one\r\nLine two";
  s.WebsiteUrl = "https://example.org/";
  s.Reserved7 = "kept";
  s.F1Link = "https://example.org/f1";
  s.ExitLink = "https://example.org/bye";
  s.ConfigBannerLink = "https://example.org/banner";
  s.ExitBannerLink = "https://example.org/exit";
  s.EffectList = std::string("\x01\x05\x78", 3);
  s.Translation = std::string(65535, 'T');  // the longest string a package can hold

  d.flash_control = Pattern(300, 1);
  d.preview_picture = Pattern(120, 2);
  d.config_banner = Pattern(90, 3);
  d.exit_banner = Bytes(std::string(500, 'e'));
  d.logo = Pattern(64, 4);
  // 2000 copies of one letter plus end make 2003 bytes, so the compressed background is much
  // smaller than its inflated size, which the round-trip test checks.
  d.background = Bytes(std::string(2000, 'b') + "end");

  for (int i = 0; i < 3; ++i) {
    SlideEntry slide;
    slide.record.FileExt = i == 2 ? ".MPEG" : ".JPG";
    slide.record.CaptionText = "Caption " + std::to_string(i);
    slide.record.CaptionFont = "DejaVu Sans";
    slide.record.CaptionStyle = 5;
    // Slides get negative durations, mask indexes, sound indexes and effect speeds, so signed
    // record fields are also carried through the writer and reader.
    slide.record.Duration = i == 1 ? -2 : 3;
    slide.record.SizeMode = i;
    slide.record.MaskIndex = i == 0 ? 0 : -1;
    slide.record.EnterSoundIndex = i == 1 ? 0 : -1;
    slide.record.ImageEffects = 6;
    slide.record.ItemEffects = std::string(251, '\x2A');
    slide.record.ItemEffectSpeed = i == 2 ? 3 : -1;
    slide.media.bytes = Pattern(1000 + 100 * i, 10 + i);
    // Only slide 1 is stored compressed, so the item table holds both plain and compressed
    // records.
    slide.media.compressed = i == 1;
    d.slides.push_back(slide);
  }
  MaskEntry mask;
  mask.record.Format = 1;
  // Mask 0 is repetitive and compressed and mask 1 is plain. Their Format values 1 and 7 later
  // decide the extensions reported for them.
  mask.media = {Bytes(std::string(400, 'm')), true};
  d.masks.push_back(mask);
  mask.record.Format = 7;
  mask.media = {Pattern(33, 20), false};
  d.masks.push_back(mask);

  EnterSoundEntry sound;
  sound.record.FileExt = ".wavefrm";  // seven characters after the length byte
  // The writer rejects an eight-character suffix, so the string is cut to its first seven
  // characters, the longest the record accepts.
  sound.record.FileExt.resize(7);
  sound.media = {Pattern(250, 30), false};
  d.enter_sounds.push_back(sound);

  for (int i = 0; i < 2; ++i) {
    MelodyEntry melody;
    melody.record.FileExt = i == 0 ? ".MID" : ".MP3";
    // Melody 0 is compressed and melody 1 plain, with sizes 700 and 701.
    melody.media = {Pattern(700 + i, 40 + i), i == 0};
    d.melodies.push_back(melody);
  }
  return d;
}

// A file as the builder makes it: some program bytes followed by the package.
inline std::vector<uint8_t> SaverBytes(const std::vector<uint8_t>& package,
                                       size_t program_size = 4096) {
  // The package begins right after program_size bytes, so a reader should report package_start
  // equal to program_size. A program_size of 0 leaves a bare package.
  std::vector<uint8_t> file(program_size + package.size());
  const std::vector<uint8_t> program = Pattern(program_size, 99);
  std::copy(program.begin(), program.end(), file.begin());
  std::copy(package.begin(), package.end(), file.begin() + static_cast<ptrdiff_t>(program_size));
  return file;
}

}  // namespace package::testing
