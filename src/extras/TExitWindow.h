#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

namespace extras {

class ShapeControl;
class PictureControl;

// The exit banner: a borderless window the size of its picture, which lies over a white
// shape with a black outline; a click on the picture opens the banner's link (if any) and
// closes the window, the close glyph at the top right only closes it. It has no keyboard
// handling of its own. Main thread.
class TExitWindow : public QDialog {
 public:
  // link: the banner's address; empty = a click only closes the window.
  explicit TExitWindow(QString link, QWidget* parent = nullptr);

  // Shows `picture` and gives the window its size, centred on `screen` (a picture larger
  // than the screen reaches over its edges alike). False for a null picture.
  bool SetBanner(const QImage& picture, const QRect& screen);

  void imgBannerClick();
  void CloseClick();

  ShapeControl* Shape1 = nullptr;
  PictureControl* imgBanner = nullptr;
  PictureControl* imgClose = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LayOut();

  QString link_;
};

}  // namespace extras
