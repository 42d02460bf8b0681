#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <vector>

namespace testsupport {

// The picture as the bytes of a file of `format` ("bmp", "png", "jpeg", ...); empty when
// it cannot be written.
inline QByteArray Encode(const QImage& image, const char* format, int quality = -1,
                         bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) return {};
  return bytes;
}

// Bytes as a package item holds them.
inline std::vector<uint8_t> Bytes(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// The picture as a package item's bytes in `format`; a failure to write it fails the test.
inline std::vector<uint8_t> EncodeBytes(const QImage& image, const char* format = "bmp",
                                        int quality = -1) {
  const QByteArray bytes = Encode(image, format, quality);
  EXPECT_FALSE(bytes.isEmpty()) << "cannot write a picture as " << format;
  return Bytes(bytes);
}

// Smooth ramps with a checker: every pixel differs from its neighbours, so a picture placed,
// scaled or mirrored one pixel off shows.
inline QImage Photo(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, ((x / 7 + y / 5) % 2) ? 220 : 30));
  return img;
}

// A single-colour picture.
inline QImage Plain(QColor color, int width = 64, int height = 48) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

}  // namespace testsupport
