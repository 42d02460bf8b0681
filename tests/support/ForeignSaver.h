#pragma once

// A saver as another tool writes one: a foreign program (here 200 KB of noise) with a
// package appended, laid out byte by byte from the published layout rather than by our
// writer, so that the reader is checked against an independent writer. One plain BMP slide
// with a caption; the texts are stored as given (a Windows tool stores its code page).

#include <cstdint>
#include <string>

namespace testsupport {

inline void PutI32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A w x h 24-bit BMP of one colour.
inline std::string SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::string bmp(54 + static_cast<size_t>(row) * h, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutI32(bmp, 2, static_cast<int32_t>(bmp.size()));
  PutI32(bmp, 10, 54);
  PutI32(bmp, 14, 40);
  PutI32(bmp, 18, w);
  PutI32(bmp, 22, h);
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits per pixel
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      bmp[at] = static_cast<char>(b);
      bmp[at + 1] = static_cast<char>(g);
      bmp[at + 2] = static_cast<char>(r);
    }
  }
  return bmp;
}

inline std::string ForeignSaverBytes(const std::string& title, const std::string& caption,
                                     const std::string& slide_bmp) {
  std::string file(200 * 1024, '\0');
  uint32_t seed = 20261215;
  for (char& c : file) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }

  std::string item(840, '\0');
  std::string strings;
  auto put_string = [&](const std::string& text) {
    strings.push_back(static_cast<char>(text.size() & 0xFF));
    strings.push_back(static_cast<char>(text.size() >> 8));
    strings += text;
  };
  put_string(title);
  for (int i = 1; i < 18; ++i) put_string("");
  const int32_t data_offset = static_cast<int32_t>(item.size() + strings.size());
  PutI32(item, 0, data_offset);
  PutI32(item, 4, static_cast<int32_t>(slide_bmp.size()));
  item.replace(12, 4, ".BMP");
  PutI32(item, 20, 5);  // caption at the bottom centre
  PutI32(item, 24, 0x00FFFFFF);
  PutI32(item, 296, 28);
  item[300] = static_cast<char>(caption.size());
  item.replace(301, caption.size(), caption);
  PutI32(item, 552, 1);  // no box
  PutI32(item, 568, -1);
  PutI32(item, 572, -1);
  PutI32(item, 576, -1);
  PutI32(item, 836, -1);

  const std::string body = item + strings + slide_bmp;
  std::string trailer(220, '\0');
  PutI32(trailer, 0, static_cast<int32_t>(body.size() + 230));
  PutI32(trailer, 8, 1);                                        // ItemCount
  PutI32(trailer, 20, 5);                                       // Seconds
  PutI32(trailer, 28, 840);                                     // ItemTableSize
  PutI32(trailer, 96, 1);                                       // GradientStyleIndex
  trailer[112] = 1;                                             // Loop
  for (int flag = 120; flag <= 123; ++flag) trailer[flag] = 1;  // every input ends it
  PutI32(trailer, 132, 5);                                      // EffectSpeed
  PutI32(trailer, 212, 0x1FFFFFFF);                             // no transparent logo colour
  trailer[216] = 1;                                             // AllowPresentation
  return file + body + trailer + "Tessavrine";
}

}  // namespace testsupport
