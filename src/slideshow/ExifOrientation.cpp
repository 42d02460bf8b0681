/*
 * Finds a JPEG's EXIF orientation. It walks the marker segments after the start-of-image marker
 * until it reaches an APP1 segment that begins with the Exif signature. It then reads the
 * orientation entry of the first IFD in the TIFF block inside that segment. TiffReader reads 16-
 * and 32-bit values in the block's byte order, with bounds checks. A malformed or missing piece
 * gives 1.
 */
#include "slideshow/ExifOrientation.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace slideshow {
namespace {

constexpr int kAsStored = 1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
// EXIF lives in APP1, which is at most 64 KB; the segments before it are small. Reading this
// much covers every camera's layout without reading image data.
constexpr size_t kHeadBytes = 256 * 1024;

class TiffReader {
 public:
  TiffReader(const uint8_t* data, size_t size, bool big_endian)
      : data_(data), size_(size), big_endian_(big_endian) {}

  bool U16(size_t at, uint16_t* value) const {
    // Written as size_ - at < 2 rather than at + 2 > size_, so that a huge offset taken from the
    // file cannot wrap around.
    if (at > size_ || size_ - at < 2) return false;
    *value = big_endian_ ? static_cast<uint16_t>(data_[at] << 8 | data_[at + 1])
                         : static_cast<uint16_t>(data_[at + 1] << 8 | data_[at]);
    return true;
  }
  bool U32(size_t at, uint32_t* value) const {
    uint16_t a, b;
    if (!U16(at, &a) || !U16(at + 2, &b)) return false;
    *value = big_endian_ ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool big_endian_;
};

// The orientation tag of a TIFF header and its first IFD.
int OrientationInTiff(const uint8_t* tiff, size_t size) {
  if (size < 8) return kAsStored;
  bool big_endian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big_endian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else {
    return kAsStored;
  }
  const TiffReader r(tiff, size, big_endian);
  uint16_t magic, count;
  uint32_t ifd;
  // The IFD offset comes from the file and is relative to the TIFF header; U16 refuses it when it
  // lies beyond the block.
  if (!r.U16(2, &magic) || magic != 42 || !r.U32(4, &ifd) || !r.U16(ifd, &count)) {
    return kAsStored;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Entries are 12 bytes each, after the 2-byte count. With ifd 8, entry 1 starts at 8 + 2 + 12
    // = 22.
    const size_t entry = size_t{ifd} + 2 + size_t{i} * 12;
    uint16_t tag, type, value;
    uint32_t n;
    if (!r.U16(entry, &tag) || !r.U16(entry + 2, &type) || !r.U32(entry + 4, &n)) break;
    if (tag != kOrientationTag) continue;
    // Only a single SHORT is accepted; its value is read from the first two bytes of the entry's
    // value field.
    if (type != kTypeShort || n != 1 || !r.U16(entry + 8, &value)) return kAsStored;
    return value >= 1 && value <= 8 ? value : kAsStored;
  }
  return kAsStored;
}

}  // namespace

int ExifOrientationOf(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return kAsStored;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return kAsStored;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Image data or the end: no EXIF came before it.
    if (marker == 0xDA || marker == 0xD9) return kAsStored;
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    // The length counts its own two bytes but not the marker, so it must be at least 2 and may
    // reach no further than the bytes read.
    if (length < 2 || size - (at + 2) < length) return kAsStored;
    const uint8_t* body = data + at + 4;
    const size_t body_size = length - 2;
    if (marker == 0xE1 && body_size >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
      return OrientationInTiff(body + 6, body_size - 6);
    }
    // Skips the 2 marker bytes plus the segment's length to reach the next marker.
    at += 2 + length;
  }
  return kAsStored;
}

int ReadExifOrientation(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return kAsStored;
  std::vector<uint8_t> head(kHeadBytes);
  // A short file just yields fewer bytes, and the parser treats the end of what was read as the
  // end of the data.
  const size_t got = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  return ExifOrientationOf(head.data(), got);
}

}  // namespace slideshow
