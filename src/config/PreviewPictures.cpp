/*
 * Paints the two preview pictures with QPainter into bitmaps of the preview's size. Paint creates
 * the bitmap and draws on it through a QImage view of its pixels, with antialiasing and no pen,
 * then resets the alpha. The public functions only pass PaintSky or PaintSunset to it. The sky
 * scatters four clouds of different scales over a vertical gradient. The sunset draws sky, sun,
 * water, reflection and shore in that order, so later shapes cover earlier ones.
 */
#include "config/PreviewPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "gfx/BitmapImage.h"

namespace config {
namespace {

// A cloud as a cluster of overlapping soft ellipses.
void PaintCloud(QPainter& p, QPointF at, qreal scale) {
  // Offsets and radii are in pixels at scale 1 and are multiplied by the scale about the cloud's
  // centre, so at scale 1.3 the core puff has radii of 18.2 by 10.4.
  static constexpr struct {
    qreal dx, dy, rx, ry;
  } kPuffs[] = {{0, 0, 14, 8}, {-11, 3, 9, 6}, {12, 3, 10, 6}, {-4, -5, 9, 7}, {6, -4, 8, 6}};
  for (const auto& puff : kPuffs) {
    const QPointF c(at.x() + puff.dx * scale, at.y() + puff.dy * scale);
    QRadialGradient g(c, puff.rx * scale);
    g.setColorAt(0.0, QColor(255, 255, 255, 250));
    g.setColorAt(0.7, QColor(250, 252, 255, 220));
    // Fading to transparent at the rim lets the overlapping puffs merge into one soft shape.
    g.setColorAt(1.0, QColor(235, 242, 255, 0));
    p.setBrush(g);
    p.drawEllipse(c, puff.rx * scale, puff.ry * scale);
  }
}

gfx::Bitmap32 Paint(void (*painter)(QPainter&)) {
  gfx::Bitmap32 bitmap(kPreviewWidth, kPreviewHeight);
  QImage view = gfx::ImageView(bitmap);
  {
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    painter(p);
  }
  bitmap.ResetAlpha();
  return bitmap;
}

void PaintSky(QPainter& p) {
  QLinearGradient sky(0, 0, 0, kPreviewHeight);
  sky.setColorAt(0.0, QColor(28, 92, 196));
  sky.setColorAt(1.0, QColor(130, 190, 245));
  p.fillRect(0, 0, kPreviewWidth, kPreviewHeight, sky);
  PaintCloud(p, {30, 22}, 1.0);
  PaintCloud(p, {88, 40}, 1.3);
  PaintCloud(p, {45, 72}, 0.9);
  PaintCloud(p, {105, 82}, 0.7);
}

void PaintSunset(QPainter& p) {
  const int horizon = 56;
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(120, 40, 70));
  sky.setColorAt(0.55, QColor(235, 110, 40));
  sky.setColorAt(1.0, QColor(255, 190, 90));
  p.fillRect(0, 0, kPreviewWidth, horizon, sky);

  // The sun is centred on the horizon line, so the water filled next covers its lower half.
  QRadialGradient sun(QPointF(70, horizon), 16);
  sun.setColorAt(0.0, QColor(255, 245, 190));
  sun.setColorAt(0.6, QColor(255, 200, 90));
  sun.setColorAt(1.0, QColor(255, 160, 60, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(70, horizon), 16, 16);

  QLinearGradient water(0, horizon, 0, kPreviewHeight);
  water.setColorAt(0.0, QColor(200, 100, 50));
  water.setColorAt(1.0, QColor(40, 30, 60));
  p.fillRect(0, horizon, kPreviewWidth, kPreviewHeight - horizon, water);
  // The sun's reflection: broken bright strokes on the water.
  p.setBrush(QColor(255, 210, 130, 200));
  for (int i = 0; i < 6; ++i) {
    // Each stroke is 2 pixels narrower and 6 rows lower than the one before: the first is 18 wide
    // at horizon + 3, and the sixth is 8 wide at horizon + 33, which is row 89.
    const int w = 18 - 2 * i;
    p.drawRect(QRectF(70 - w / 2.0, horizon + 3 + 6 * i, w, 2));
  }

  // The wooded shore on the left: a dark hill with a row of conifers.
  QPainterPath shore;
  shore.moveTo(0, horizon + 8);
  shore.cubicTo(18, horizon - 6, 34, horizon - 2, 48, horizon + 1);
  shore.lineTo(48, horizon + 2);
  shore.lineTo(0, horizon + 14);
  shore.closeSubpath();
  for (int x = 2; x < 46; x += 5) {
    // Tree heights vary between 10 and 18 through x * 7 % 9; for example, x = 7 gives 49 % 9 = 4,
    // so a height of 14.
    const qreal h = 10 + (x * 7 % 9);
    const qreal base = horizon + 6 - x * 0.12;
    shore.moveTo(x - 3, base);
    shore.lineTo(x, base - h);
    shore.lineTo(x + 3, base);
    shore.closeSubpath();
  }
  p.setBrush(QColor(25, 35, 20));
  p.drawPath(shore);
}

}  // namespace

gfx::Bitmap32 PaintCloudySky() { return Paint(&PaintSky); }

gfx::Bitmap32 PaintSunsetOverWater() { return Paint(&PaintSunset); }

}  // namespace config
