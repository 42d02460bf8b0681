/*
 * Supplies the program icon through a QIconEngine that draws it from shapes instead of loading an
 * image. paint maps a 64 x 64 design grid onto the requested rectangle. It draws the back slide,
 * then the front slide's sky, sun and hills clipped to its rounded frame, and finally the frame
 * outline. pixmap renders this into a transparent image of the asked size, and SaverIcon hands a
 * new engine to QIcon.
 */
#include "config/SaverIcon.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace config {
namespace {

// Draws the icon on a 64 x 64 design grid, scaled to the size asked for.
class SaverIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // The x and y axes are scaled separately, so a non-square rect stretches the drawing.
    painter->scale(rect.width() / 64.0, rect.height() / 64.0);
    // The slide behind.
    painter->setPen(QPen(QColor(40, 52, 72), 2));
    painter->setBrush(QColor(214, 222, 235));
    painter->drawRoundedRect(QRectF(14, 6, 46, 38), 3, 3);
    // The slide in front: sky, sun, hills.
    const QRectF front(4, 18, 48, 40);
    QPainterPath frame;
    frame.addRoundedRect(front, 3, 3);
    QLinearGradient sky(front.topLeft(), front.bottomLeft());
    sky.setColorAt(0, QColor(70, 140, 230));
    sky.setColorAt(1, QColor(170, 210, 250));
    painter->setPen(Qt::NoPen);
    painter->setBrush(sky);
    painter->drawPath(frame);
    // The clip trims the hills where they reach past the frame; for example, the first ellipse
    // starts at x = -6.
    painter->setClipPath(frame);
    painter->setBrush(QColor(255, 208, 64));
    painter->drawEllipse(QPointF(39, 29), 6, 6);
    painter->setBrush(QColor(58, 150, 72));
    painter->drawEllipse(QRectF(-6, 42, 40, 26));
    painter->setBrush(QColor(36, 118, 56));
    painter->drawEllipse(QRectF(18, 46, 44, 24));
    // The outline is drawn after clipping ends, so the full stroke width shows on both sides of
    // the frame edge.
    painter->setClipping(false);
    painter->setPen(QPen(QColor(40, 52, 72), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(frame);
    if (mode == QIcon::Disabled) {
      // SourceAtop greys only pixels already drawn, so the transparent areas of the pixmap stay
      // transparent.
      painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
      painter->fillRect(QRectF(0, 0, 64, 64), QColor(128, 128, 128, 160));
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    return QPixmap::fromImage(image);
  }

  // The engine holds no state, so a fresh instance draws the same icon.
  QIconEngine* clone() const override { return new SaverIconEngine; }
  QString key() const override { return QStringLiteral("SaverIconEngine"); }
};

}  // namespace

QIcon SaverIcon() { return QIcon(new SaverIconEngine); }

}  // namespace config
