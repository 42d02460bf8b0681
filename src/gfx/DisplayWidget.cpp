#include "gfx/DisplayWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

namespace gfx {

namespace {

void MakeOpaque(Bitmap32& b, const Rect& r) {
  const Rect c = Intersect(r, b.BoundsRect());
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) {
    Pixel* row = b.Row(y);
    for (int x = c.Left; x < c.Right; ++x) row[x] |= 0xFF000000u;
  }
}

// A rectangle of device pixels as the widget's (logical) coordinates, rounded outwards.
QRect ToLogical(const Rect& r, qreal ratio) {
  return QRectF(r.Left / ratio, r.Top / ratio, r.Width() / ratio, r.Height() / ratio)
      .toAlignedRect();
}

}  // namespace

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted from the surface: no background fill by Qt first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize DisplayWidget::PixelSize() const {
  const qreal ratio = devicePixelRatioF();
  return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

Bitmap32& DisplayWidget::SyncedSurface() const {
  const QSize pixels = PixelSize();
  if (surface_.Width() != pixels.width() || surface_.Height() != pixels.height()) {
    surface_.SetSize(pixels.width(), pixels.height());
    RenderBitmap();
  }
  return surface_;
}

void DisplayWidget::EndUpdate() {
  if (update_count_ > 0) --update_count_;
}

void DisplayWidget::Changed() {
  if (Updating()) return;
  SyncedSurface();
  RenderBitmap();
  update();
}

void DisplayWidget::Repaint() {
  SyncedSurface();
  RenderBitmap();
  repaint();
}

void DisplayWidget::CopyRect(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect) {
  Q_ASSERT_X(QThread::currentThread() == thread(), "DisplayWidget::CopyRect",
             "a widget is drawn on its own thread only; go through the synchronizer");
  SyncedSurface();
  // A window copy uses nearest pixels when it stretches, and a window has no alpha.
  surface_.StretchCopy(dst_rect, src_rect, src, StretchFilter::kNearest);
  const Rect shown = Intersect(dst_rect, surface_.BoundsRect());
  if (shown.IsEmpty()) return;
  MakeOpaque(surface_, shown);
  update(ToLogical(shown, devicePixelRatioF()));
}

void DisplayWidget::ReadRect(const Rect& r, Bitmap32& dst) const {
  Q_ASSERT_X(QThread::currentThread() == thread(), "DisplayWidget::ReadRect",
             "a widget is read on its own thread only; go through the synchronizer");
  SyncedSurface();
  const Rect c = Intersect(r, surface_.BoundsRect());
  if (c.IsEmpty()) return;
  dst.CopyRect(c.Left, c.Top, c, surface_);
}

void DisplayWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (SyncedSurface().Empty()) return;
  // The surface is opaque, so it can be shown as RGB32 without a conversion. It holds
  // device pixels: with the ratio set, a scaled screen shows it one to one.
  const qreal ratio = devicePixelRatioF();
  QImage view(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
              surface_.Width() * static_cast<int>(sizeof(Pixel)), QImage::Format_RGB32);
  view.setDevicePixelRatio(ratio);
  const QRectF r = event->rect();
  const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
  painter.drawImage(r, view, source);
}

void DisplayWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SyncedSurface();
}

void DisplayWidget::RenderBitmap() const {
  if (surface_.Empty()) return;
  surface_.Clear(0xFF000000u | (background_.rgb() & 0x00FFFFFFu));
  surface_.CopyRect(0, 0, bitmap_.BoundsRect(), bitmap_);
  MakeOpaque(surface_, bitmap_.BoundsRect());
}

}  // namespace gfx

// The widget's meta-object code, compiled with the class it belongs to.
#include "moc_DisplayWidget.cpp"
