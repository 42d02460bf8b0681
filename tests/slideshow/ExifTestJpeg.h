#pragma once

// EXIF fixtures: an APP1 segment holding only the orientation tag, and the coordinate rule
// each orientation stands for, written out from the EXIF definition rather than from the
// code under test.

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <string>

namespace testsupport {

// An APP1 "Exif" segment whose first IFD holds the orientation tag (type SHORT, count 1).
inline std::string ExifSegment(int orientation, bool big_endian) {
  std::string tiff;
  auto u16 = [&](int v) {
    const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
    tiff += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  auto u32 = [&](uint32_t v) {
    if (big_endian) {
      u16(static_cast<int>(v >> 16));
      u16(static_cast<int>(v & 0xFFFF));
    } else {
      u16(static_cast<int>(v & 0xFFFF));
      u16(static_cast<int>(v >> 16));
    }
  };
  tiff += big_endian ? "MM" : "II";
  u16(42);
  u32(8);  // the first IFD follows the header
  u16(1);  // one entry
  u16(0x0112);
  u16(3);
  u32(1);
  u16(orientation);
  u16(0);  // value padding
  u32(0);  // no next IFD
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  const size_t length = body.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + body;
}

// The stored size of a picture seen as `shown` under `orientation`.
inline QSize StoredSize(QSize shown, int orientation) {
  return orientation >= 5 ? shown.transposed() : shown;
}

// The stored pixel that shows at (x, y) of a W x H view. From the EXIF definition of where
// the stored 0th row and 0th column end up (for 6: the 0th row is the visual right-hand
// side and the 0th column the visual top).
inline QPoint StoredPixel(int orientation, int x, int y, int W, int H) {
  switch (orientation) {
    case 2:
      return {W - 1 - x, y};
    case 3:
      return {W - 1 - x, H - 1 - y};
    case 4:
      return {x, H - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, W - 1 - x};
    case 7:
      return {H - 1 - y, W - 1 - x};
    case 8:
      return {H - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace testsupport
