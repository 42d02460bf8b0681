/*
 * Reads facts about Flash movie files without playing them: the frame size from the header
 * rectangle, whether the header is whole, and what the root timeline's tags show. Each reader
 * loads a bounded prefix of the file. MovieBody then skips the 8-byte preamble and, for a CWS
 * file, inflates the rest with zlib. BitReader decodes the bit-packed rectangle, after which byte
 * fields follow. The timeline reader walks the tags, counting ShowFrame tags and scanning DoAction
 * bytecode for stops and jumps. It gives up on predicting the stop frame once scripts or jumps
 * appear.
 */
#include "slideshow/SwfHeader.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace slideshow {
namespace {

constexpr size_t kHeaderStart = 8;             // signature, version, file length
// The rectangle is a 5-bit field width followed by four signed fields of that width. At the widest
// width, 31 bits, that is 129 bits, which rounds up to 17 bytes.
constexpr size_t kRectMaxBytes = 17;           // 5 + 4 x 31 bits
// Caps both the bytes read and the bytes inflated, so a larger movie is handled only in part.
constexpr size_t kMaxMovieBytes = 256u << 20;  // more than any slide movie needs

// Reads the whole file, or its first `limit` bytes.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // Opening with ate puts the position at the end, so tellg gives the size. A shorter read is
  // trimmed below using gcount.
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  in.seekg(0);
  std::vector<uint8_t> bytes(std::min(limit, static_cast<size_t>(size)));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The movie's bytes from offset 8 on, uncompressed; at most `limit` of them.
std::optional<std::vector<uint8_t>> MovieBody(const std::vector<uint8_t>& file, size_t limit) {
  if (file.size() < kHeaderStart) return std::nullopt;
  const std::string signature(file.begin(), file.begin() + 3);
  if (signature == "FWS") {
    // An uncompressed movie is copied as it is; limit can only shorten it.
    const size_t n = std::min(limit, file.size() - kHeaderStart);
    return std::vector<uint8_t>(file.begin() + kHeaderStart, file.begin() + kHeaderStart + n);
  }
  if (signature != "CWS") return std::nullopt;
  // The output grows with what the stream really holds, whatever its header declares.
  std::vector<uint8_t> out;
  // Zero-initialising sets zalloc, zfree and opaque to null, which inflateInit takes to mean the
  // default allocator.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(file.data() + kHeaderStart);
  z.avail_in = static_cast<uInt>(file.size() - kHeaderStart);
  int rc = Z_OK;
  // Inflates in chunks of at most 64 KiB. The output grows by each chunk and is trimmed back to
  // what zlib wrote. This stops at the stream's end, at an error, or once limit bytes are out.
  while (rc == Z_OK && out.size() < limit) {
    const size_t chunk = std::min<size_t>(limit - out.size(), 64 * 1024);
    const size_t before = out.size();
    out.resize(before + chunk);
    z.next_out = out.data() + before;
    z.avail_out = static_cast<uInt>(chunk);
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(before + chunk - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // a cut stream: keep what came
  }
  inflateEnd(&z);
  // A stream that was cut short still returns its bytes. Only other zlib errors, such as bad data,
  // fail.
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return std::nullopt;
  return out;
}

// Bits of a byte string, most significant first.
class BitReader {
 public:
  BitReader(const std::vector<uint8_t>& bytes, size_t start) : bytes_(bytes), bit_(start * 8) {}
  bool Unsigned(int n, uint32_t* value) {
    // Fails without consuming any bits if fewer than n are left.
    if (bit_ + static_cast<size_t>(n) > bytes_.size() * 8) return false;
    uint32_t v = 0;
    // Bit number k of the stream is in byte k/8, counting from that byte's top bit.
    for (int i = 0; i < n; ++i, ++bit_) v = v << 1 | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    *value = v;
    return true;
  }
  bool Signed(int n, int32_t* value) {
    uint32_t v = 0;
    if (!Unsigned(n, &v)) return false;
    // Sign-extends the field. With n = 5 and v = 0b11110, bit 4 is set, so the upper bits are
    // filled and the value is -2. With n = 0 the value is 0.
    if (n > 0 && n < 32 && (v >> (n - 1)) & 1) v |= ~uint32_t{0} << n;
    *value = static_cast<int32_t>(v);
    return true;
  }
  // Rounds up, so the byte-aligned fields after the rectangle start after any partly used byte.
  size_t BytePos() const { return (bit_ + 7) / 8; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t bit_;
};

struct Rect {
  int32_t x_min, x_max, y_min, y_max;
};

std::optional<Rect> ReadRect(BitReader& bits) {
  uint32_t nbits = 0;
  Rect r{};
  if (!bits.Unsigned(5, &nbits)) return std::nullopt;
  const int n = static_cast<int>(nbits);
  if (!bits.Signed(n, &r.x_min) || !bits.Signed(n, &r.x_max) || !bits.Signed(n, &r.y_min) ||
      !bits.Signed(n, &r.y_max)) {
    return std::nullopt;
  }
  return r;
}

// Converts twips to pixels at 20 twips per pixel: an x_max of 11000 gives 550.
SwfFrameSize SizeOf(const Rect& r) {
  // Negative extents make no frame; they come only from damaged files.
  return {std::max(0, r.x_max / 20), std::max(0, r.y_max / 20)};
}

enum TagCode : int {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagSetBackgroundColor = 9,
  kTagDoAction = 12,
  kTagDoInitAction = 59,
  kTagFileAttributes = 69,
  kTagDoAbc = 72,
  kTagDoAbc2 = 82,
};

// Action codes from 0x80 up carry a 2-byte little-endian length followed by that many data bytes,
// which the scan skips.
enum ActionCode : uint8_t {
  kActionEnd = 0x00,
  kActionStop = 0x07,
  kActionGotoFrame = 0x81,
  kActionGotoLabel = 0x8C,
  kActionJump = 0x99,
  kActionIf = 0x9D,
  kActionGotoFrame2 = 0x9F,
};

struct ActionScan {
  bool stops = false;
  bool jumps = false;
};

// Walks one DoAction block until ActionEnd or the end of n bytes. For example, 81 02 00 05 00 sets
// jumps and skips the length plus its 2 data bytes, and 07 sets stops.
ActionScan ScanActions(const uint8_t* p, size_t n) {
  ActionScan scan;
  size_t i = 0;
  while (i < n) {
    const uint8_t code = p[i++];
    if (code == kActionEnd) break;
    if (code == kActionStop) scan.stops = true;
    if (code == kActionGotoFrame || code == kActionGotoLabel || code == kActionJump ||
        code == kActionIf || code == kActionGotoFrame2) {
      scan.jumps = true;
    }
    if (code >= 0x80) {
      // A length field that runs past the block ends the scan.
      if (i + 2 > n) break;
      i += 2 + static_cast<size_t>(p[i] | p[i + 1] << 8);
    }
  }
  return scan;
}

}  // namespace

std::optional<int> SwfTimeline::PlayLengthMs() const {
  // For example, stop_frame 24 at 12 frames per second gives 2000 ms.
  if (stop_frame < 0 || frame_rate <= 0) return std::nullopt;
  return static_cast<int>(std::lround(stop_frame * 1000.0 / frame_rate));
}

std::optional<SwfFrameSize> ReadSwfFrameSize(const std::string& path) {
  // Enough of a compressed file to inflate the 17 bytes of the rectangle.
  auto file = ReadFile(path, 4096);
  if (!file) return std::nullopt;
  auto body = MovieBody(*file, kRectMaxBytes);
  // An empty body means nothing could be inflated from the header.
  if (!body || body->empty()) return std::nullopt;
  BitReader bits(*body, 0);
  auto rect = ReadRect(bits);
  if (!rect) return std::nullopt;
  return SizeOf(*rect);
}

bool SwfHeaderComplete(const std::string& path) {
  constexpr size_t kRateAndCountBytes = 4;
  auto file = ReadFile(path, 4096);
  if (!file) return false;
  auto body = MovieBody(*file, kRectMaxBytes + kRateAndCountBytes);
  if (!body) return false;
  BitReader bits(*body, 0);
  if (!ReadRect(bits)) return false;
  // The rate and count fields take 4 bytes after the byte where the rectangle ends, and they must
  // lie within what was inflated.
  return bits.BytePos() + kRateAndCountBytes <= body->size();
}

std::optional<SwfTimeline> ReadSwfTimeline(const std::string& path) {
  auto file = ReadFile(path, kMaxMovieBytes);
  if (!file) return std::nullopt;
  auto body = MovieBody(*file, kMaxMovieBytes);
  if (!body) return std::nullopt;
  BitReader bits(*body, 0);
  if (!ReadRect(bits)) return std::nullopt;
  size_t pos = bits.BytePos();
  const std::vector<uint8_t>& b = *body;
  if (pos + 4 > b.size()) return std::nullopt;
  SwfTimeline t;
  // The frame rate is 8.8 fixed point with the low byte first. Bytes 00 18 make 0x1800, which
  // gives 24.0 frames per second.
  t.frame_rate = (b[pos] | b[pos + 1] << 8) / 256.0;
  t.frame_count = b[pos + 2] | b[pos + 3] << 8;
  pos += 4;

  int frame = 0;
  bool unpredictable = false;
  while (pos + 2 <= b.size()) {
    // A tag header is 16 bits, little-endian: the top 10 bits are the code and the low 6 bits the
    // length. For example, 0x0040 is code 1 (ShowFrame) with length 0.
    const int code_and_length = b[pos] | b[pos + 1] << 8;
    pos += 2;
    const int code = code_and_length >> 6;
    size_t length = code_and_length & 0x3F;
    // A short length of 0x3F means a 32-bit length follows.
    if (length == 0x3F) {
      if (pos + 4 > b.size()) return std::nullopt;
      length = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | size_t{b[pos + 3]} << 24;
      pos += 4;
    }
    // A tag that runs past the body's end counts as damage and fails the whole read.
    if (length > b.size() - pos) return std::nullopt;
    if (code == kTagEnd) break;
    if (code == kTagShowFrame) ++frame;
    // Only the first SetBackgroundColor that comes before any ShowFrame counts. Its three bytes
    // are red, green and blue.
    if (code == kTagSetBackgroundColor && length >= 3 && frame == 0 && !t.background) {
      t.background = uint32_t{b[pos]} << 16 | uint32_t{b[pos + 1]} << 8 | b[pos + 2];
    }
    // A FileAttributes tag with its 0x08 bit set makes the timeline unpredictable, as do ABC and
    // init-action tags.
    if (code == kTagFileAttributes && length >= 1 && (b[pos] & 0x08)) unpredictable = true;
    if (code == kTagDoAbc || code == kTagDoAbc2 || code == kTagDoInitAction) unpredictable = true;
    // Once the timeline is unpredictable, DoAction blocks are no longer scanned. A stop found
    // before any jump ends the walk: a stop in the actions before the first ShowFrame gives
    // stop_frame 0.
    if (code == kTagDoAction && !unpredictable) {
      const ActionScan scan = ScanActions(b.data() + pos, length);
      if (scan.jumps) unpredictable = true;
      if (scan.stops && !unpredictable) {
        t.stop_frame = frame;
        break;
      }
    }
    pos += length;
  }
  // Keeps stop_frame at -1 whenever the walk saw a script or a jump.
  if (unpredictable) t.stop_frame = -1;
  return t;
}

}  // namespace slideshow
