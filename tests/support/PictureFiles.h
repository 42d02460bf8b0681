#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "support/Files.h"
#include "support/Images.h"
#include "support/Programs.h"

namespace testsupport {

// A w x h picture whose pixels all differ from their neighbours, so a row that was never
// decoded cannot look like one that was.
inline QImage TestPattern(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  uint32_t state = 0x12345678u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, qRgb((x * 7 + y * 13) & 255, (state >> 24) & 0xF0, (x ^ y) & 255));
    }
  }
  return image;
}

// One picture file's bytes.
struct PictureFile {
  const char* name;  // "bmp24", "png", ...: also the file's stem
  const char* ext;   // the file's extension, with its dot
  QByteArray bytes;
  bool lossless;  // decodes to exactly TestPattern
};

// ImageMagick's GIF of the picture (Qt writes no GIF); empty when convert is missing.
inline QByteArray EncodeGif(const QImage& image) {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("in.png"));
  const QString gif = dir.filePath(QStringLiteral("out.gif"));
  if (!image.save(png)) return {};
  if (RunProgram(QStringLiteral("convert"), {png, gif}, QProcessEnvironment::systemEnvironment(),
                 30000)
          .code != 0)
    return {};
  QFile file(gif);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The test pattern in every format the picture loaders read: bitmaps of 24 and 8 bits,
// PNG, GIF, JPEG (baseline and progressive), TIFF, WebP and PPM.
inline std::vector<PictureFile> PictureFilesOf(const QImage& pattern) {
  QImage palette = pattern.convertToFormat(QImage::Format_Indexed8);
  // The rows' padding bytes are never set by the conversion, and the bitmap writer copies
  // them into the file: clear them so the file holds no undefined bytes.
  for (int y = 0; y < palette.height(); ++y) {
    uchar* row = palette.scanLine(y);
    std::fill(row + palette.width(), row + palette.bytesPerLine(), uchar(0));
  }
  std::vector<PictureFile> files = {
      {"bmp24", ".bmp", Encode(pattern, "bmp"), true},
      {"bmp8", ".bmp", Encode(palette, "bmp"), false},
      {"png", ".png", Encode(pattern, "png"), true},
      {"gif", ".gif", EncodeGif(pattern), false},
      {"jpeg", ".jpg", Encode(pattern, "jpeg", 90), false},
      {"progressive", ".jpg", Encode(pattern, "jpeg", 90, true), false},
      {"tiff", ".tif", Encode(pattern, "tiff"), true},
      {"webp", ".webp", Encode(pattern, "webp", 100), true},
      {"ppm", ".ppm", Encode(pattern, "ppm"), true},
  };
  return files;
}

// Where a file is cut for the tests: its first 600 bytes, half of it and nine tenths.
inline std::vector<qsizetype> CutPoints(const QByteArray& bytes) {
  return {600, bytes.size() / 2, bytes.size() * 9 / 10};
}

// A 300 x 2 bitmap stored run-length encoded (8 bits) whose first stored row (the bottom
// one) ends its line after 2 pixels, leaving 298 pixels that the file never gives.
// Colour 0 is blue, colour 1 green.
inline QByteArray RunLengthBitmapWithSkippedPixels() {
  QByteArray data;
  data += QByteArray::fromHex("0201");  // 2 pixels of colour 1
  data += QByteArray::fromHex("0000");  // end of line
  data += QByteArray::fromHex("FF01");  // 255 pixels of colour 1
  data += QByteArray::fromHex("2D01");  // 45 more
  data += QByteArray::fromHex("0001");  // end of bitmap
  QByteArray file;
  const auto u16 = [&](int v) {
    file += char(v & 0xFF);
    file += char((v >> 8) & 0xFF);
  };
  const auto u32 = [&](int v) {
    u16(v & 0xFFFF);
    u16((v >> 16) & 0xFFFF);
  };
  const int offset = 14 + 40 + 8;
  file += "BM";
  u32(offset + static_cast<int>(data.size()));
  u32(0);
  u32(offset);
  u32(40);   // header size
  u32(300);  // width
  u32(2);    // height, bottom-up
  u16(1);    // planes
  u16(8);    // bits per pixel
  u32(1);    // BI_RLE8
  u32(static_cast<int>(data.size()));
  u32(2835);
  u32(2835);
  u32(2);  // colours used
  u32(0);
  file += QByteArray::fromHex("FF000000");  // colour 0: blue
  file += QByteArray::fromHex("00FF0000");  // colour 1: green
  file += data;
  return file;
}

}  // namespace testsupport
