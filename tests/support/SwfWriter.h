#pragma once

#include <QByteArray>
#include <QColor>
#include <algorithm>
#include <cstdint>

namespace testsupport {

// A small Flash movie for tests: a background colour and a square of another colour that
// moves from the left edge to the right over the frames. With stop_at_end the last frame
// stops the timeline (the movie ends); without, it loops.
struct SwfMovie {
  int width = 320;  // pixels
  int height = 240;
  int frame_rate = 24;
  int frames = 48;
  QColor background = QColor(200, 30, 40);
  QColor square = QColor(20, 40, 220);
  bool stop_at_end = true;
  bool compressed = false;
  int version = 6;
};

namespace swf_detail {

class BitWriter {
 public:
  void Unsigned(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      cur_ = static_cast<uint8_t>(cur_ << 1 | ((v >> i) & 1));
      if (++count_ == 8) Flush();
    }
  }
  void Signed(int32_t v, int n) { Unsigned(static_cast<uint32_t>(v), n); }
  QByteArray Take() {
    if (count_ > 0) {
      cur_ = static_cast<uint8_t>(cur_ << (8 - count_));
      Flush();
    }
    QByteArray out = out_;
    out_.clear();
    return out;
  }

 private:
  void Flush() {
    out_ += static_cast<char>(cur_);
    cur_ = 0;
    count_ = 0;
  }
  QByteArray out_;
  uint8_t cur_ = 0;
  int count_ = 0;
};

// Bits a signed field needs for v.
inline int SignedBits(int32_t v) {
  uint32_t m = static_cast<uint32_t>(v < 0 ? ~v : v);
  int n = 1;
  while (m) {
    ++n;
    m >>= 1;
  }
  return n;
}

inline void Le16(QByteArray& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}

inline void Le32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline QByteArray Rect(int x_min, int x_max, int y_min, int y_max) {
  int n = 0;
  for (int v : {x_min, x_max, y_min, y_max}) n = std::max(n, SignedBits(v));
  BitWriter w;
  w.Unsigned(static_cast<uint32_t>(n), 5);
  for (int v : {x_min, x_max, y_min, y_max}) w.Signed(v, n);
  return w.Take();
}

inline QByteArray Tag(int code, const QByteArray& body) {
  QByteArray t;
  if (body.size() < 0x3F) {
    Le16(t, code << 6 | static_cast<int>(body.size()));
  } else {
    Le16(t, code << 6 | 0x3F);
    Le32(t, static_cast<uint32_t>(body.size()));
  }
  return t + body;
}

inline QByteArray Rgb(const QColor& c) {
  QByteArray b;
  b += static_cast<char>(c.red());
  b += static_cast<char>(c.green());
  b += static_cast<char>(c.blue());
  return b;
}

inline QByteArray Matrix(int tx, int ty) {
  const int n = std::max(SignedBits(tx), SignedBits(ty));
  BitWriter w;
  w.Unsigned(0, 1);  // no scale
  w.Unsigned(0, 1);  // no rotation
  w.Unsigned(static_cast<uint32_t>(n), 5);
  w.Signed(tx, n);
  w.Signed(ty, n);
  return w.Take();
}

// DefineShape 1: a filled square of side s twips with its corner at (0, 0).
inline QByteArray Square(int s, const QColor& colour) {
  QByteArray b;
  Le16(b, 1);
  b += Rect(0, s, 0, s);
  b += static_cast<char>(1);  // one fill style
  b += static_cast<char>(0);  // solid
  b += Rgb(colour);
  b += static_cast<char>(0);     // no line styles
  b += static_cast<char>(0x10);  // 1 fill bit, 0 line bits
  BitWriter w;
  const int move_bits = 1;
  w.Unsigned(0, 1);        // style change record
  w.Unsigned(0b00101, 5);  // move to, fill style 1
  w.Unsigned(move_bits, 5);
  w.Signed(0, move_bits);
  w.Signed(0, move_bits);
  w.Unsigned(1, 1);  // fill style 1 := 1
  const int n = SignedBits(s);
  const int edges[4][2] = {{s, 0}, {0, s}, {-s, 0}, {0, -s}};
  for (const auto& e : edges) {
    w.Unsigned(1, 1);  // edge
    w.Unsigned(1, 1);  // straight
    w.Unsigned(static_cast<uint32_t>(n - 2), 4);
    w.Unsigned(1, 1);  // general line
    w.Signed(e[0], n);
    w.Signed(e[1], n);
  }
  w.Unsigned(0, 6);  // end of shape
  return b + w.Take();
}

}  // namespace swf_detail

// The movie's bytes, ready to be written to a ".swf" file.
inline QByteArray WriteSwf(const SwfMovie& m) {
  using namespace swf_detail;
  const int tw = m.width * 20;
  const int th = m.height * 20;
  const int side = std::min(tw, th) / 3;
  QByteArray body = Rect(0, tw, 0, th);
  Le16(body, m.frame_rate << 8);
  Le16(body, m.frames);
  body += Tag(9, Rgb(m.background));
  body += Tag(2, Square(side, m.square));
  for (int f = 0; f < m.frames; ++f) {
    QByteArray place;
    place += static_cast<char>(f == 0 ? 0x06 : 0x05);  // matrix + character, or matrix + move
    Le16(place, 1);                                    // depth
    if (f == 0) Le16(place, 1);                        // character 1
    const int x = m.frames > 1 ? (tw - side) * f / (m.frames - 1) : 0;
    place += Matrix(x, (th - side) / 2);
    body += Tag(26, place);
    if (m.stop_at_end && f == m.frames - 1) body += Tag(12, QByteArray("\x07\x00", 2));
    body += Tag(1, {});
  }
  body += Tag(0, {});

  QByteArray file(m.compressed ? "CWS" : "FWS");
  file += static_cast<char>(m.version);
  Le32(file, static_cast<uint32_t>(8 + body.size()));
  // qCompress puts the length in front of the zlib stream; the movie has it in its header.
  return file + (m.compressed ? qCompress(body, 9).mid(4) : body);
}

}  // namespace testsupport
