#include "gfx/BitmapImage.h"

#include <algorithm>

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include "gfx/WholePictureReader.h"

namespace gfx {

namespace {

constexpr int kStride = sizeof(Pixel);
// 96 dots per inch, as on the desktops the savers were designed on: a font's point size
// gives the same pixel size on a bitmap as there.
constexpr int kDotsPerMeter = 3780;

QImage WithDesktopDpi(QImage image) {
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

bool HasSixteenBitChannels(QImage::Format format) {
  return format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64 ||
         format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// The nearest 8-bit value of a 16-bit channel: v / 257 rounded (no value lies halfway).
inline uint32_t To8Bit(uint16_t v) { return (2u * v + 257u) / 514u; }

// 16-bit pictures (deep PNG and TIFF files) become 8-bit ARGB32 with each channel rounded;
// Qt's own conversions truncate some of them. Everything else is returned as it is.
QImage RoundedToEightBits(const QImage& image) {
  if (!HasSixteenBitChannels(image.format())) return image;
  const QImage deep = image.convertToFormat(QImage::Format_RGBA64);  // exact, unpremultiplied
  QImage out(deep.size(), image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < deep.height(); ++y) {
    const QRgba64* in = reinterpret_cast<const QRgba64*>(deep.constScanLine(y));
    Pixel* row = reinterpret_cast<Pixel*>(out.scanLine(y));
    for (int x = 0; x < deep.width(); ++x) {
      row[x] = To8Bit(in[x].alpha()) << 24 | To8Bit(in[x].red()) << 16 |
               To8Bit(in[x].green()) << 8 | To8Bit(in[x].blue());
    }
  }
  return out;
}

// Formats whose pixels are stored exactly as a bitmap stores them (RGB32 with alpha 255).
bool SharesBitmapLayout(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

// Copies w x h pixels from (sx, sy) of an image in the bitmap's layout to (dx, dy).
void CopyRows(const QImage& image, int sx, int sy, int w, int h, Bitmap32& bitmap, int dx, int dy) {
  for (int y = 0; y < h; ++y) {
    const Pixel* in = reinterpret_cast<const Pixel*>(image.constScanLine(sy + y)) + sx;
    std::copy(in, in + w, bitmap.Row(dy + y) + dx);
  }
}

}  // namespace

QImage ImageView(Bitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  return WithDesktopDpi(QImage(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(),
                               bitmap.Height(), bitmap.Width() * kStride, QImage::Format_ARGB32));
}

QImage ConstImageView(const Bitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  return WithDesktopDpi(QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
                               bitmap.Height(), bitmap.Width() * kStride, QImage::Format_ARGB32));
}

QImage ToImage(const Bitmap32& bitmap) { return ConstImageView(bitmap).copy(); }

void AssignFromImage(Bitmap32& bitmap, const QImage& image) {
  if (image.isNull()) {
    bitmap.SetSize(0, 0);
    return;
  }
  bitmap.SetSize(image.width(), image.height());
  if (SharesBitmapLayout(image.format())) {
    // The common case (decoded pictures, GIF frames): no conversion.
    CopyRows(image, 0, 0, image.width(), image.height(), bitmap, 0, 0);
    if (!image.hasAlphaChannel()) bitmap.ResetAlpha();
    return;
  }
  const QImage argb = RoundedToEightBits(image).convertToFormat(QImage::Format_ARGB32);
  CopyRows(argb, 0, 0, argb.width(), argb.height(), bitmap, 0, 0);
  if (!image.hasAlphaChannel()) bitmap.ResetAlpha();
}

void AssignDrawnOnTransparent(Bitmap32& bitmap, const QImage& image) {
  if (!image.hasAlphaChannel()) {
    AssignFromImage(bitmap, image);
    return;
  }
  // Qt's premultiplied pixels are exactly that weighting, in the bitmap's byte order.
  const QImage weighted =
      RoundedToEightBits(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  bitmap.SetSize(weighted.width(), weighted.height());
  for (int y = 0; y < weighted.height(); ++y) {
    const Pixel* in = reinterpret_cast<const Pixel*>(weighted.constScanLine(y));
    std::copy(in, in + weighted.width(), bitmap.Row(y));
  }
}

void AssignFromPixmap(Bitmap32& bitmap, const QPixmap& pixmap) {
  AssignFromImage(bitmap, pixmap.toImage());
}

base::Status LoadBitmapFile(Bitmap32& bitmap, const QString& path) {
  WholePictureReader reader(path);
  // Rotating by the file's orientation tag would change the picture's size behind the
  // caller's back; a bitmap is taken as stored.
  reader.Reader().setAutoTransform(false);
  const base::Result<QImage> image = reader.Read();
  if (!image.ok()) {
    return base::Status::Error("Cannot load \"" + path.toStdString() + "\": " + image.error());
  }
  AssignFromImage(bitmap, image.value());
  return base::Status::Ok();
}

void RenderText(Bitmap32& bitmap, int x, int y, const QString& text, Pixel color,
                const QFont& font) {
  QImage view = ImageView(bitmap);
  if (view.isNull() || text.isEmpty()) return;
  QPainter painter(&view);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(color));
  const QFontMetrics metrics(font, &view);
  // (x, y) is the top-left of the text; Qt places text by its baseline.
  int line_y = y + metrics.ascent();
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QString l = line;
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    painter.drawText(x, line_y, l);
    line_y += metrics.lineSpacing();
  }
}

QSize TextExtent(const QFont& font, const QString& text) {
  // Measured for a bitmap, as RenderText draws.
  const QImage probe = WithDesktopDpi(QImage(1, 1, QImage::Format_ARGB32));
  const QFontMetrics metrics(font, &probe);
  if (text.isEmpty()) return QSize(0, metrics.height());
  return metrics.boundingRect(QRect(0, 0, 0, 0), Qt::TextExpandTabs, text).size();
}

void CopyFromImage(Bitmap32& bitmap, int x, int y, const QImage& image, const Rect& src_rect) {
  if (image.isNull() || bitmap.Empty()) return;
  const Rect clipped = Intersect(src_rect, Rect{0, 0, image.width(), image.height()});
  if (clipped.IsEmpty()) return;
  if (SharesBitmapLayout(image.format())) {
    // Straight from the image's rows, clipped to the bitmap too.
    const int dx = x + clipped.Left - src_rect.Left;
    const int dy = y + clipped.Top - src_rect.Top;
    const Rect target =
        Intersect(Rect{dx, dy, dx + clipped.Width(), dy + clipped.Height()}, bitmap.BoundsRect());
    if (target.IsEmpty()) return;
    CopyRows(image, clipped.Left + target.Left - dx, clipped.Top + target.Top - dy, target.Width(),
             target.Height(), bitmap, target.Left, target.Top);
    return;
  }
  // Only the part that is copied is converted.
  const QImage part = image.copy(clipped.Left, clipped.Top, clipped.Width(), clipped.Height())
                          .convertToFormat(QImage::Format_ARGB32);
  Bitmap32 pixels;
  AssignFromImage(pixels, part);
  bitmap.CopyRect(x + clipped.Left - src_rect.Left, y + clipped.Top - src_rect.Top,
                  pixels.BoundsRect(), pixels);
}

void CopyToImage(const Bitmap32& bitmap, QImage& image) {
  const int w = std::min(image.width(), bitmap.Width());
  const int h = std::min(image.height(), bitmap.Height());
  if (w <= 0 || h <= 0) return;
  if (image.format() == QImage::Format_ARGB32) {
    for (int y = 0; y < h; ++y) {
      const Pixel* in = bitmap.Row(y);
      std::copy(in, in + w, reinterpret_cast<Pixel*>(image.scanLine(y)));
    }
    return;
  }
  if (image.format() == QImage::Format_RGB32) {
    // This format requires alpha 255 in every stored pixel.
    for (int y = 0; y < h; ++y) {
      Pixel* out = reinterpret_cast<Pixel*>(image.scanLine(y));
      const Pixel* in = bitmap.Row(y);
      for (int x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
    }
    return;
  }
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, ConstImageView(bitmap), 0, 0, w, h);
}

void CopyToPainter(const Bitmap32& bitmap, QPainter& painter, int x, int y) {
  const QImage view = ConstImageView(bitmap);
  if (view.isNull()) return;
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(x, y, view);
  painter.setCompositionMode(mode);
}

}  // namespace gfx
