#include "sound/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cstdint>

namespace sound {
namespace {

// Where one of Y, U and V lies in the mapped frame: its plane, the byte of its first
// sample in a row, the bytes from one sample to the next, and how many pixels share a
// sample across (as a shift) and down.
struct Channel {
  int plane;
  int offset;
  int step;
};

struct YuvLayout {
  Channel y, u, v;
  int x_shift;  // chroma samples cover 1 << x_shift pixels across
  int y_shift;  // and 1 << y_shift rows
};

bool LayoutOf(QVideoFrameFormat::PixelFormat format, YuvLayout* layout) {
  using F = QVideoFrameFormat;
  switch (format) {
    case F::Format_YUV420P:
      *layout = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, 1, 1};
      return true;
    case F::Format_YV12:
      *layout = {{0, 0, 1}, {2, 0, 1}, {1, 0, 1}, 1, 1};
      return true;
    case F::Format_YUV422P:
      *layout = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, 1, 0};
      return true;
    case F::Format_NV12:
      *layout = {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}, 1, 1};
      return true;
    case F::Format_NV21:
      *layout = {{0, 0, 1}, {1, 1, 2}, {1, 0, 2}, 1, 1};
      return true;
    case F::Format_YUYV:
      *layout = {{0, 0, 2}, {0, 1, 4}, {0, 3, 4}, 1, 0};
      return true;
    case F::Format_UYVY:
      *layout = {{0, 1, 2}, {0, 0, 4}, {0, 2, 4}, 1, 0};
      return true;
    case F::Format_AYUV:  // bytes A, Y, U, V
      *layout = {{0, 1, 4}, {0, 2, 4}, {0, 3, 4}, 0, 0};
      return true;
    default:
      return false;
  }
}

// The conversion as 16.16 fixed-point factors: R = Y' + rv V, G = Y' - gu U - gv V,
// B = Y' + bu U, with Y' = ys (Y - y0) and U, V centred on 128 (and scaled to full range).
struct Matrix {
  int32_t ys, y0, rv, gu, gv, bu;
};

Matrix MatrixFor(const QVideoFrameFormat& format) {
  const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709 ||
                     format.colorSpace() == QVideoFrameFormat::ColorSpace_BT2020;
  const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
  // Colour differences of video range span 224 steps instead of 255.
  const double c = full ? 1.0 : 255.0 / 224.0;
  const double kr = bt709 ? 0.2126 : 0.299;
  const double kb = bt709 ? 0.0722 : 0.114;
  const double kg = 1.0 - kr - kb;
  auto fixed = [](double v) { return static_cast<int32_t>(v * 65536.0 + 0.5); };
  return {fixed(full ? 1.0 : 255.0 / 219.0), full ? 0 : 16,
          fixed(c * 2 * (1 - kr)),           fixed(c * 2 * (1 - kb) * kb / kg),
          fixed(c * 2 * (1 - kr) * kr / kg), fixed(c * 2 * (1 - kb))};
}

inline uint32_t Clamp8(int32_t v) { return static_cast<uint32_t>(std::clamp(v >> 16, 0, 255)); }

void ConvertYuv(const QVideoFrame& frame, const YuvLayout& l, const Matrix& m, QImage& out) {
  const int width = frame.width();
  const int height = frame.height();
  const uchar* planes[3] = {frame.bits(0), frame.bits(1), frame.bits(2)};
  const int pitches[3] = {frame.bytesPerLine(0), frame.bytesPerLine(1), frame.bytesPerLine(2)};
  for (int row = 0; row < height; ++row) {
    const int chroma_row = row >> l.y_shift;
    const uchar* ys = planes[l.y.plane] + qsizetype{row} * pitches[l.y.plane] + l.y.offset;
    const uchar* us = planes[l.u.plane] + qsizetype{chroma_row} * pitches[l.u.plane] + l.u.offset;
    const uchar* vs = planes[l.v.plane] + qsizetype{chroma_row} * pitches[l.v.plane] + l.v.offset;
    auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(row));
    for (int x = 0; x < width; ++x) {
      const int c = x >> l.x_shift;
      const int32_t y = m.ys * (ys[x * l.y.step] - m.y0);
      const int32_t u = us[c * l.u.step] - 128;
      const int32_t v = vs[c * l.v.step] - 128;
      // Rounded: half a step added before the shift.
      const int32_t r = y + m.rv * v + 0x8000;
      const int32_t g = y - m.gu * u - m.gv * v + 0x8000;
      const int32_t b = y + m.bu * u + 0x8000;
      dst[x] = 0xFF000000u | Clamp8(r) << 16 | Clamp8(g) << 8 | Clamp8(b);
    }
  }
}

// Planes that must be there for the layout, with room for every row the loop reads.
bool PlanesCover(const QVideoFrame& frame, const YuvLayout& l) {
  const int rows[3] = {frame.height(), (frame.height() + (1 << l.y_shift) - 1) >> l.y_shift,
                       (frame.height() + (1 << l.y_shift) - 1) >> l.y_shift};
  const int cols = (frame.width() + (1 << l.x_shift) - 1) >> l.x_shift;
  const Channel* channels[3] = {&l.y, &l.u, &l.v};
  const qsizetype needs[3] = {qsizetype{frame.width() - 1} * l.y.step + l.y.offset + 1,
                              qsizetype{cols - 1} * l.u.step + l.u.offset + 1,
                              qsizetype{cols - 1} * l.v.step + l.v.offset + 1};
  for (int i = 0; i < 3; ++i) {
    const int plane = channels[i]->plane;
    if (plane >= frame.planeCount() || !frame.bits(plane)) return false;
    const qsizetype pitch = frame.bytesPerLine(plane);
    if (pitch < needs[i]) return false;
    if (qsizetype{rows[i] - 1} * pitch + needs[i] > frame.mappedBytes(plane)) return false;
  }
  return true;
}

}  // namespace

QImage VideoFrameImage(const QVideoFrame& source) {
  if (!source.isValid() || source.width() <= 0 || source.height() <= 0) return {};
  QVideoFrame frame = source;  // a shallow copy that this thread may map
  const QImage::Format rgb = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
  YuvLayout layout;
  const bool yuv = LayoutOf(frame.pixelFormat(), &layout);
  if (!yuv && rgb == QImage::Format_Invalid) return frame.toImage();
  if (!frame.map(QVideoFrame::ReadOnly)) return {};
  QImage out;
  if (yuv) {
    if (PlanesCover(frame, layout)) {
      out = QImage(frame.width(), frame.height(), QImage::Format_RGB32);
      if (!out.isNull()) ConvertYuv(frame, layout, MatrixFor(frame.surfaceFormat()), out);
    }
  } else if (qsizetype{frame.bytesPerLine(0)} * frame.height() <= frame.mappedBytes(0)) {
    const QImage view(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), rgb);
    // A copy either way: the frame's memory goes back when it is unmapped.
    out = rgb == QImage::Format_RGB32 ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
  }
  frame.unmap();
  return out;
}

}  // namespace sound
