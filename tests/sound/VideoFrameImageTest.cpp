// Decoded frames as pictures: each YUV layout GStreamer hands over, with its planes,
// interleaving and subsampling written out byte by byte here, must come out in the right
// colours in the right places; and the colour matrix and range of the frame count.
#include "sound/VideoFrameImage.h"

#include <gtest/gtest.h>

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstdlib>
#include <functional>

#include "support/Application.h"

namespace sound {
namespace {

struct Yuv {
  int y, u, v;
};

// The frames are 4 x 2 (4:2:0 and 4:2:2 share one chroma sample between two columns, 4:2:0
// also between the two rows): the left half is `left`, the right half `right`.
constexpr int kWidth = 4;
constexpr int kHeight = 2;

using Writer = std::function<void(QVideoFrame&, const Yuv& left, const Yuv& right)>;

void Planar(QVideoFrame& f, const Yuv& l, const Yuv& r, int u_plane, int v_plane, int rows) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) f.bits(0)[y * f.bytesPerLine(0) + x] = x < 2 ? l.y : r.y;
  for (int y = 0; y < rows; ++y) {
    uchar* u = f.bits(u_plane) + y * f.bytesPerLine(u_plane);
    uchar* v = f.bits(v_plane) + y * f.bytesPerLine(v_plane);
    u[0] = l.u, u[1] = r.u, v[0] = l.v, v[1] = r.v;
  }
}

void SemiPlanar(QVideoFrame& f, const Yuv& l, const Yuv& r, bool v_first) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) f.bits(0)[y * f.bytesPerLine(0) + x] = x < 2 ? l.y : r.y;
  uchar* c = f.bits(1);
  const uchar bytes[4] = {uchar(v_first ? l.v : l.u), uchar(v_first ? l.u : l.v),
                          uchar(v_first ? r.v : r.u), uchar(v_first ? r.u : r.v)};
  std::copy(bytes, bytes + 4, c);
}

// Two pixels in four bytes, in the byte order given ('Y' twice, 'U', 'V').
void Packed422(QVideoFrame& f, const Yuv& l, const Yuv& r, const char* order) {
  for (int y = 0; y < kHeight; ++y) {
    uchar* row = f.bits(0) + y * f.bytesPerLine(0);
    for (int pair = 0; pair < 2; ++pair) {
      const Yuv& c = pair == 0 ? l : r;
      for (int i = 0; i < 4; ++i)
        row[pair * 4 + i] = order[i] == 'Y' ? c.y : order[i] == 'U' ? c.u : c.v;
    }
  }
}

void Ayuv(QVideoFrame& f, const Yuv& l, const Yuv& r) {
  for (int y = 0; y < kHeight; ++y) {
    uchar* row = f.bits(0) + y * f.bytesPerLine(0);
    for (int x = 0; x < kWidth; ++x) {
      const Yuv& c = x < 2 ? l : r;
      row[4 * x] = 255, row[4 * x + 1] = c.y, row[4 * x + 2] = c.u, row[4 * x + 3] = c.v;
    }
  }
}

QVideoFrame Frame(QVideoFrameFormat::PixelFormat format, const Writer& write, const Yuv& left,
                  const Yuv& right, QVideoFrameFormat::ColorSpace space,
                  QVideoFrameFormat::ColorRange range) {
  QVideoFrameFormat f(QSize(kWidth, kHeight), format);
  f.setColorSpace(space);
  f.setColorRange(range);
  QVideoFrame frame(f);
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  write(frame, left, right);
  frame.unmap();
  return frame;
}

bool Near(QRgb got, QRgb want) {
  return std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
         std::abs(qBlue(got) - qBlue(want)) <= 2;
}

std::string Hex(QRgb c) { return QString::number(c & 0xFFFFFF, 16).toStdString(); }

// Red on the left, blue on the right, in video-range BT.601 (the colours' textbook values).
TEST(VideoFrameImageTest, EveryLayoutPutsItsColoursInPlace) {
  testsupport::EnsureQtApplication();
  const Yuv red{81, 90, 240};
  const Yuv blue{41, 240, 110};
  using F = QVideoFrameFormat;
  struct Case {
    const char* name;
    F::PixelFormat format;
    Writer write;
  };
  const Case cases[] = {
      {"I420", F::Format_YUV420P,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { Planar(f, l, r, 1, 2, 1); }},
      {"YV12", F::Format_YV12,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { Planar(f, l, r, 2, 1, 1); }},
      {"Y42B", F::Format_YUV422P,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { Planar(f, l, r, 1, 2, 2); }},
      {"NV12", F::Format_NV12,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { SemiPlanar(f, l, r, false); }},
      {"NV21", F::Format_NV21,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { SemiPlanar(f, l, r, true); }},
      {"YUY2", F::Format_YUYV,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { Packed422(f, l, r, "YUYV"); }},
      {"UYVY", F::Format_UYVY,
       [](QVideoFrame& f, const Yuv& l, const Yuv& r) { Packed422(f, l, r, "UYVY"); }},
      {"AYUV", F::Format_AYUV, Ayuv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = VideoFrameImage(
        Frame(c.format, c.write, red, blue, F::ColorSpace_BT601, F::ColorRange_Video));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const QRgb want = x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        EXPECT_TRUE(Near(image.pixel(x, y), want))
            << "(" << x << ", " << y << "): " << Hex(image.pixel(x, y));
      }
    }
  }
}

// One colour under each matrix and range: the same bytes mean different colours.
TEST(VideoFrameImageTest, TheFramesMatrixAndRangeCount) {
  testsupport::EnsureQtApplication();
  using F = QVideoFrameFormat;
  struct Case {
    const char* name;
    F::ColorSpace space;
    F::ColorRange range;
    Yuv yuv;
    QRgb want;
  };
  const Case cases[] = {
      {"601 video range", F::ColorSpace_BT601, F::ColorRange_Video, {145, 54, 34}, qRgb(0, 255, 0)},
      {"709 video range", F::ColorSpace_BT709, F::ColorRange_Video, {173, 42, 26}, qRgb(0, 255, 0)},
      {"601 full range", F::ColorSpace_BT601, F::ColorRange_Full, {76, 85, 255}, qRgb(255, 0, 0)},
      {"video range black",
       F::ColorSpace_BT601,
       F::ColorRange_Video,
       {16, 128, 128},
       qRgb(0, 0, 0)},
      {"video range white",
       F::ColorSpace_BT709,
       F::ColorRange_Video,
       {235, 128, 128},
       qRgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image =
        VideoFrameImage(Frame(F::Format_AYUV, Ayuv, c.yuv, c.yuv, c.space, c.range));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image.pixel(0, 0), c.want)) << Hex(image.pixel(0, 0));
  }
}

// 32-bit RGB frames keep their colours, byte order as named.
TEST(VideoFrameImageTest, RgbFramesKeepTheirColours) {
  testsupport::EnsureQtApplication();
  QVideoFrame frame(QVideoFrameFormat(QSize(kWidth, kHeight), QVideoFrameFormat::Format_BGRA8888));
  ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
  for (int y = 0; y < kHeight; ++y) {
    uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
    for (int x = 0; x < kWidth; ++x)
      row[4 * x] = 200, row[4 * x + 1] = 100, row[4 * x + 2] = 10, row[4 * x + 3] = 255;
  }
  frame.unmap();
  const QImage image = VideoFrameImage(frame);
  ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
  EXPECT_EQ(image.pixel(3, 1) & 0xFFFFFF, qRgb(10, 100, 200) & 0xFFFFFF) << Hex(image.pixel(3, 1));
}

}  // namespace
}  // namespace sound
