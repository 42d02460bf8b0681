#include "display/DisplayWidget.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/WindowSurface.h"
#include "gfx/RowBands.h"

namespace display {

using gfx::Bitmap32;
using gfx::Pixel;
using gfx::Rect;
using gfx::StretchFilter;

namespace {

// A rectangle of device pixels as the widget's (logical) coordinates, rounded outwards.
QRect ToLogical(const Rect& r, qreal ratio) {
  return QRectF(r.Left / ratio, r.Top / ratio, r.Width() / ratio, r.Height() / ratio)
      .toAlignedRect();
}

}  // namespace

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted from the surface: no background fill by Qt first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  paint_timer_.setSingleShot(true);
  paint_timer_.setTimerType(Qt::PreciseTimer);
  connect(&paint_timer_, &QTimer::timeout, this, [this] { PaintPending(); });
}

int DisplayWidget::MinPaintInterval() const {
  if (min_paint_interval_ms_ >= 0) return min_paint_interval_ms_;
  // No screen shows more frames than it refreshes; an unknown rate counts as 60 Hz.
  const qreal hz = screen() ? screen()->refreshRate() : 0;
  return hz >= 24 ? static_cast<int>(1000 / std::min<qreal>(hz, 240)) : 16;
}

void DisplayWidget::SchedulePaint(const Rect& changed) {
  pending_ += ToLogical(changed, devicePixelRatioF());
  if (paint_timer_.isActive()) return;
  const qint64 since = last_paint_.isValid() ? last_paint_.elapsed() : INT64_MAX;
  paint_timer_.start(static_cast<int>(std::max<qint64>(0, MinPaintInterval() - since)));
}

void DisplayWidget::PaintPending() {
  if (pending_.isEmpty()) return;
  update(pending_);
  pending_ = QRegion();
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
  const Rect changed = CopyToWindowSurface(surface_, dst_rect, src, src_rect);
  // Painted later, together with the copies that follow before the screen's next refresh:
  // the worker only waits for this copy, never for a paint of the whole screen.
  if (!changed.IsEmpty()) SchedulePaint(changed);
}

void DisplayWidget::ShowWholeFrame(Bitmap32& frame) {
  Q_ASSERT_X(QThread::currentThread() == thread(), "DisplayWidget::ShowWholeFrame",
             "a widget is drawn on its own thread only; go through the synchronizer");
  SyncedSurface();
  const Rect changed = ShowWholeFrameOnWindowSurface(surface_, frame);
  if (!changed.IsEmpty()) SchedulePaint(changed);
}

void DisplayWidget::StretchCopyVia(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect,
                                   StretchFilter filter, Bitmap32& via) {
  Q_ASSERT_X(QThread::currentThread() == thread(), "DisplayWidget::StretchCopyVia",
             "a widget is drawn on its own thread only; go through the synchronizer");
  SyncedSurface();
  const Rect changed = StretchOntoWindowSurface(surface_, dst_rect, src, src_rect, filter, via);
  if (!changed.IsEmpty()) SchedulePaint(changed);
}

void DisplayWidget::ReadRect(const Rect& r, Bitmap32& dst) const {
  Q_ASSERT_X(QThread::currentThread() == thread(), "DisplayWidget::ReadRect",
             "a widget is read on its own thread only; go through the synchronizer");
  SyncedSurface();
  const Rect c = Intersect(r, surface_.BoundsRect());
  if (c.IsEmpty()) return;
  dst.CopyRect(c.Left, c.Top, c, surface_);
}

bool DisplayWidget::PaintIntoWindowImage(QPainter& painter, const QRegion& region) const {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || !engine->paintDevice() || engine->paintDevice()->devType() != QInternal::Image)
    return false;
  QImage& image = *static_cast<QImage*>(engine->paintDevice());
  // Opaque pixels have the same bytes in all three formats.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
      image.format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  // Unscaled screens only (a scaled one draws through the painter), the widget at whole
  // pixels of the image.
  const QTransform t = painter.deviceTransform();
  if (devicePixelRatioF() != 1 || t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) ||
      t.dy() != qRound(t.dy()))
    return false;
  // Qt's clip for this paint, in the image's pixels: it leaves out what covers the widget.
  const QRegion clip = engine->systemClip();
  if (clip.isEmpty()) return false;
  const QPoint offset(qRound(t.dx()), qRound(t.dy()));
  QRegion device_region = region.translated(offset);
  device_region &= clip;
  device_region &= image.rect();
  device_region &= QRect(offset, QSize(surface_.Width(), surface_.Height()));
  for (const QRect& r : device_region) {
    const int width = r.width();
    // At 4K and above this copy is the paint's whole cost: both cores share it.
    gfx::ForEachRowBand(r.height(), static_cast<size_t>(width), [&](int first, int end) {
      for (int y = r.top() + first; y < r.top() + end; ++y) {
        const Pixel* from = surface_.Row(y - offset.y()) + (r.left() - offset.x());
        std::memcpy(image.scanLine(y) + static_cast<size_t>(r.left()) * sizeof(Pixel), from,
                    static_cast<size_t>(width) * sizeof(Pixel));
      }
    });
  }
  return true;
}

void DisplayWidget::paintEvent(QPaintEvent* event) {
  ++paint_count_;
  last_paint_.start();
  // This paint shows whatever of the pending region it covers.
  pending_ -= event->region();
  QPainter painter(this);
  if (SyncedSurface().Empty()) return;
  if (PaintIntoWindowImage(painter, event->region())) {
    ++direct_paints_;
    return;
  }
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
  CopyToWindowSurface(surface_, bitmap_.BoundsRect(), bitmap_, bitmap_.BoundsRect());
}

}  // namespace display

// The widget's meta-object code, compiled with the class it belongs to.
#include "moc_DisplayWidget.cpp"
