/*
 * Paints the exit banner's pieces: an outlined white background, a picture control that reports a
 * left click only when both press and release happen inside it, and the drawn close glyph.
 */
#include "extras/ExitWindowControls.h"

#include <QMouseEvent>
#include <QPainter>

namespace extras {

void ShapeControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one pixel so the outline's right and bottom edges fall inside the
  // widget. For example, a 100 x 50 control is outlined from 0,0 to 99,49.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PictureControl::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void PictureControl::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
  // A press outside followed by a release inside is no click, and neither is a release outside.
  // pressed_ is reset in every case.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && on_click_) on_click_();
}

QImage CloseGlyph() {
  QImage glyph(21, 21, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(0x40, 0x40, 0x40));
  // The disc is inset one pixel inside the 21-pixel image, and the cross runs from 7 to 14 on both
  // axes.
  p.drawEllipse(QRectF(1, 1, 19, 19));
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 7), QPointF(14, 14));
  p.drawLine(QPointF(14, 7), QPointF(7, 14));
  return glyph;
}

}  // namespace extras
