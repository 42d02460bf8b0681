#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"

class QPainter;

namespace display {

// The image control the slideshow shows its frames in (what the saver's forms call
// `TImage32`). It owns a bitmap, its picture, and shows a surface of its own size: the
// window canvas. The two differ on purpose: the slideshow writes the next frame into the
// bitmap between BeginUpdate and EndUpdate without showing it, and the transition engine
// then brings it onto the surface piece by piece through the Canvas interface.
// Main thread only; the engine reaches it through its synchronizer.
class DisplayWidget : public QWidget, public gfx::Canvas {
  Q_OBJECT

 public:
  explicit DisplayWidget(QWidget* parent = nullptr);

  // The picture. After changing it outside an update block, call Changed() to show it.
  gfx::Bitmap32& Bitmap() { return bitmap_; }
  const gfx::Bitmap32& Bitmap() const { return bitmap_; }

  // Changes between BeginUpdate and the matching EndUpdate are not shown; EndUpdate does
  // not show them either (a later Changed, Repaint or transition does). Blocks nest.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }
  // Shows the bitmap at the next paint, unless inside an update block.
  void Changed();
  // Shows the bitmap at once, update block or not.
  void Repaint();

  // Colour of the surface where the bitmap does not reach.
  void SetBackground(const QColor& color) { background_ = color; }

  // The window canvas: the surface as shown, the widget's size in device pixels (larger
  // than width() x height() on a scaled screen).
  int Width() const override { return SyncedSurface().Width(); }
  int Height() const override { return SyncedSurface().Height(); }
  void CopyRect(const gfx::Rect& dst_rect, const gfx::Bitmap32& src,
                const gfx::Rect& src_rect) override;
  void ReadRect(const gfx::Rect& r, gfx::Bitmap32& dst) const override;
  // A frame of the surface's size becomes the surface (frame gets the old pixels).
  void ShowWholeFrame(gfx::Bitmap32& frame) override;
  // Stretched straight onto the surface where that shows the same picture.
  void StretchCopyVia(const gfx::Rect& dst_rect, const gfx::Bitmap32& src,
                      const gfx::Rect& src_rect, gfx::StretchFilter filter,
                      gfx::Bitmap32& via) override;

  // What the surface shows now (for tests and screenshots).
  const gfx::Bitmap32& Surface() const { return SyncedSurface(); }
  // The widget's size in device pixels.
  QSize PixelSize() const;
  // Paint events so far: how many frames reached the window system (for traces).
  long PaintCount() const { return paint_count_; }
  // Of those, the paints copied straight into the window system's image (in row bands)
  // rather than drawn through the painter.
  long DirectPaintCount() const { return direct_paints_; }
  // Canvas copies are painted at most once per this many milliseconds (by default the
  // screen's refresh period); copies in between are painted together. < 0: the default.
  void SetMinPaintInterval(int ms) { min_paint_interval_ms_ = ms; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Surface := bitmap at the top-left, background elsewhere.
  void RenderBitmap() const;
  // The surface at the widget's current size. A hidden widget gets its resize event only
  // when shown, so the size is checked here rather than trusted to resizeEvent.
  gfx::Bitmap32& SyncedSurface() const;
  int MinPaintInterval() const;
  // Copies region (widget coordinates) of the surface into the image the painter draws
  // on, where that is a plain 32-bit image placed one to one, within Qt's clip for this
  // paint. False when it is not (the painter then draws the surface).
  bool PaintIntoWindowImage(QPainter& painter, const QRegion& region) const;
  // Adds changed to the region waiting for a paint, and arms the paint.
  void SchedulePaint(const gfx::Rect& changed);
  void PaintPending();

  gfx::Bitmap32 bitmap_;
  mutable gfx::Bitmap32 surface_;  // always opaque, as a window's pixels are
  QColor background_ = Qt::black;
  int update_count_ = 0;
  long paint_count_ = 0;
  long direct_paints_ = 0;
  QRegion pending_;  // copied to the surface, not yet asked to be painted
  QTimer paint_timer_;
  QElapsedTimer last_paint_;
  int min_paint_interval_ms_ = -1;
};

}  // namespace display
