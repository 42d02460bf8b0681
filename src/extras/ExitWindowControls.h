#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace extras {

// A white rectangle with a black one-pixel outline, the background the banner's
// transparent pixels show.
class ShapeControl : public QWidget {
 public:
  explicit ShapeControl(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A picture drawn at its top-left over whatever lies below it, with a click: a press and a
// release of the left button inside the control.
class PictureControl : public QWidget {
 public:
  explicit PictureControl(QWidget* parent) : QWidget(parent) {}

  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }
  void SetOnClick(std::function<void()> on_click) { on_click_ = std::move(on_click); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  std::function<void()> on_click_;
  bool pressed_ = false;
};

// The banner's close glyph, 21 x 21, transparent around a dark disc with a white cross.
QImage CloseGlyph();

}  // namespace extras
