/*
 * Draws the playlist editor's button icons as filled polygons on a transparent 16 by 16 pixmap:
 * green for arrows and play, red for stop.
 */
#include "sound/PlaylistGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace sound {
namespace {

constexpr int kGlyphSize = 16;
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);

// The outline is the fill colour darkened by 30 percent; shape points are pixel coordinates from 2
// to 14.
QIcon Glyph(const QColor& color, const QPolygon& shape) {
  QPixmap pixmap(kGlyphSize, kGlyphSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(color.darker(130));
  painter.setBrush(color);
  painter.drawPolygon(shape);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon UpArrowGlyph() {
  return Glyph(kGreen, QPolygon({{8, 2}, {14, 9}, {10, 9}, {10, 14}, {6, 14}, {6, 9}, {2, 9}}));
}

QIcon DownArrowGlyph() {
  return Glyph(kGreen, QPolygon({{8, 14}, {14, 7}, {10, 7}, {10, 2}, {6, 2}, {6, 7}, {2, 7}}));
}

QIcon PlayGlyph() { return Glyph(kGreen, QPolygon({{4, 2}, {13, 8}, {4, 14}})); }

QIcon StopGlyph() { return Glyph(kRed, QPolygon({{3, 3}, {13, 3}, {13, 13}, {3, 13}})); }

}  // namespace sound
