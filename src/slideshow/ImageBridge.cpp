/*
 * Converts pixels between Bitmap32 and QImage. WrapBitmap shares the bitmap's own memory, so
 * writes through the returned image change the bitmap. ReadImageInto and WriteBitmapTo copy only
 * the top-left area both sides share. They copy rows directly when the QImage layout matches, and
 * otherwise convert or paint. AssignFromImage resizes the bitmap first, so the whole image is
 * read.
 */
#include "slideshow/ImageBridge.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

namespace slideshow {

namespace {

// 96 dots per inch divided by 0.0254 metres per inch is about 3779.5, rounded to 3780.
constexpr int kDotsPerMeter96Dpi = 3780;

// Formats whose pixels are stored exactly as Bitmap32 stores them.
bool SharesBitmapLayout(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

}  // namespace

QImage WrapBitmap(gfx::Bitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  // The row stride is exactly Width * 4, so the bitmap's rows must have no padding.
  QImage image(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
               bitmap.Width() * 4, QImage::Format_ARGB32);
  image.setDotsPerMeterX(kDotsPerMeter96Dpi);
  image.setDotsPerMeterY(kDotsPerMeter96Dpi);
  return image;
}

void ReadImageInto(const QImage& image, gfx::Bitmap32& out) {
  const int w = std::min(image.width(), out.Width());
  const int h = std::min(image.height(), out.Height());
  if (w <= 0 || h <= 0) return;
  QImage source = image;
  if (!SharesBitmapLayout(source.format())) {
    // Only the needed w x h area is converted, not the whole image; RGB32 gives alpha 255.
    source = image.copy(0, 0, w, h)
                 .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
  }
  for (int y = 0; y < h; ++y) {
    // For an image of 100x50 and an out of 80x60, w = 80 and h = 50, so out's rows 50 to 59 stay
    // as they were.
    std::memcpy(out.Row(y), source.constScanLine(y), static_cast<size_t>(w) * 4);
  }
}

void WriteBitmapTo(const gfx::Bitmap32& bitmap, QImage& image) {
  const int w = std::min(image.width(), bitmap.Width());
  const int h = std::min(image.height(), bitmap.Height());
  if (w <= 0 || h <= 0) return;
  if (image.format() == QImage::Format_ARGB32) {
    for (int y = 0; y < h; ++y) {
      std::memcpy(image.scanLine(y), bitmap.Row(y), static_cast<size_t>(w) * 4);
    }
    return;
  }
  if (image.format() == QImage::Format_RGB32) {
    // This format requires alpha 255 in every stored pixel.
    for (int y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<gfx::Pixel*>(image.scanLine(y));
      const gfx::Pixel* src = bitmap.Row(y);
      for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return;
  }
  // Any other format is painted in Source mode, so pixels replace what was there instead of
  // blending, and Qt converts them.
  const QImage source(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
                      bitmap.Height(), bitmap.Width() * 4, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, source, 0, 0, w, h);
}

void AssignFromImage(gfx::Bitmap32& out, const QImage& image) {
  out.SetSize(image.width(), image.height());
  // A zero-sized image leaves out empty; otherwise the sizes match and every pixel is read.
  if (out.Empty()) return;
  ReadImageInto(image, out);
}

}  // namespace slideshow
