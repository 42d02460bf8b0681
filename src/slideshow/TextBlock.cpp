/*
 * Measures and draws caption text onto a 32-bit bitmap using Qt. A TextBlockFont becomes a QFont,
 * and the text is split into lines at any style of line break. Measuring always uses one fixed
 * tiny image as the device, so sizes don't depend on the screen. AnchoredRect places the measured
 * block. DrawTextBlock can fill a margin box behind the text, then paints it either line by line
 * with antialiasing or as one clipped block without it, each with an optional one-pixel black
 * shadow.
 */
#include "slideshow/TextBlock.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include "gfx/BitmapImage.h"
#include "gfx/Color.h"
#include "slideshow/BitmapHelpers.h"

namespace slideshow {

namespace {

constexpr int kBoxMargin = 5;
constexpr int kDefaultPointSize = 8;
// A caption size comes from the package. Beyond this a single letter is taller than any
// screen, and far larger sizes overflow the text engine's own pixel arithmetic.
constexpr int kLargestPointSize = 1638;

QFont MakeFont(const TextBlockFont& face, bool antialiased) {
  // An empty font name falls back to Verdana. A size of 0 or below becomes 8 points, and larger
  // sizes are capped.
  QFont font(face.FontName.isEmpty() ? QStringLiteral("Verdana") : face.FontName);
  font.setPointSize(face.FontSize > 0 ? std::min(face.FontSize, kLargestPointSize)
                                      : kDefaultPointSize);
  // Each style flag is a separate bit of Style, so the flags can be combined.
  font.setUnderline(face.Style & kTextUnderline);
  font.setBold(face.Style & kTextBold);
  font.setItalic(face.Style & kTextItalic);
  font.setStrikeOut(face.Style & kTextStrikeOut);
  // DrawTextBlock turns antialiasing on only for multi-line drawing, while TextBlockRect always
  // measures with antialiasing on.
  font.setStyleStrategy(antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return font;
}

QStringList SplitLines(const QString& text) {
  QString normal = text;
  // Pairs are replaced before lone carriage returns, so "a\r\nb" becomes two lines rather than
  // three.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return normal.split(QLatin1Char('\n'));
}

// Metrics as painted on an image of 96 dots per inch, whatever the screen says.
QFontMetrics MetricsFor(const QFont& font) {
  // The image is built on the first call and reused for every later measurement.
  static QImage device = [] {
    gfx::Bitmap32 tiny(1, 1);
    // copy() gives the QImage pixels of its own, so it outlives the temporary bitmap.
    return gfx::ImageView(tiny).copy();
  }();
  return QFontMetrics(font, &device);
}

gfx::Rect MeasuredRect(const QFontMetrics& metrics, const QStringList& lines) {
  int width = 0;
  // The width is the widest line's advance. The height is one font height per line, so 3 lines of
  // height 15 give 45.
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const int line_height = metrics.height();
  return gfx::Rect{0, 0, width, line_height * static_cast<int>(lines.size())};
}

QColor ToQColor(gfx::Pixel p) { return QColor(gfx::RedOf(p), gfx::GreenOf(p), gfx::BlueOf(p)); }

}  // namespace

gfx::Rect TextBlockRect(int target_w, int target_h, const QString& text, const TextBlockFont& font,
                        int x, int y, int32_t anchor) {
  // Measures with the antialiased font, so the rectangle matches what DrawTextBlock measures in
  // multi-line mode.
  const gfx::Rect measured = MeasuredRect(MetricsFor(MakeFont(font, true)), SplitLines(text));
  return AnchoredRect(target_w, target_h, measured.Width(), measured.Height(), anchor, x, y);
}

void DrawTextBlock(gfx::Bitmap32& target, const QString& text, int32_t font_color,
                   int32_t box_color, const TextBlockFont& font, int x, int y, int32_t anchor,
                   bool transparent, bool multi_line, bool shadow) {
  // An empty target gets nothing drawn on it.
  if (target.Empty()) return;
  const QStringList lines = SplitLines(text);
  const QFont qfont = MakeFont(font, multi_line);
  const QFontMetrics metrics = MetricsFor(qfont);
  const gfx::Rect measured = MeasuredRect(metrics, lines);
  const gfx::Rect placed = AnchoredRect(target.Width(), target.Height(), measured.Width(),
                                        measured.Height(), anchor, x, y);
  if (!transparent) {
    // The box reaches kBoxMargin pixels past the placed text on every side.
    target.FillRect(gfx::Rect{placed.Left - kBoxMargin, placed.Top - kBoxMargin,
                              placed.Right + kBoxMargin, placed.Bottom + kBoxMargin},
                    gfx::ColorToPixel(box_color));
  }
  const QColor text_color = ToQColor(gfx::ColorToPixel(font_color));
  QImage image = gfx::ImageView(target);
  QPainter painter(&image);
  painter.setFont(qfont);
  if (multi_line) {
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const int line_height = metrics.height();
    int top = placed.Top;
    for (const QString& line : lines) {
      if (shadow) {
        painter.setPen(Qt::black);
        // The shadow is drawn first, one pixel right and down, so the text covers most of it. The
        // baseline is the line's top plus the ascent.
        painter.drawText(QPoint(placed.Left + 1, top + 1 + metrics.ascent()), line);
      }
      painter.setPen(text_color);
      painter.drawText(QPoint(placed.Left, top + metrics.ascent()), line);
      top += line_height;
    }
    return;
  }
  // Otherwise all lines are drawn as one block inside the measured box, without antialiasing.
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  const QString joined = lines.join(QLatin1Char('\n'));
  const QRect box(placed.Left, placed.Top, placed.Width(), placed.Height());
  if (shadow) {
    const QRect moved = box.translated(1, 1);
    // The shadow is clipped to its shifted box, and the clip is then set to the box itself for the
    // text.
    painter.setClipRect(moved);
    painter.setPen(Qt::black);
    painter.drawText(moved, Qt::AlignLeft | Qt::AlignTop, joined);
  }
  painter.setClipRect(box);
  painter.setPen(text_color);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, joined);
}

}  // namespace slideshow
