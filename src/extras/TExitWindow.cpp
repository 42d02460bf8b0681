/*
 * Implements the banner dialog. The constructor creates the white shape, the banner picture and
 * the close glyph as child widgets. SetBanner sizes and centres the window from the picture.
 * LayOut, which runs again on every resize, stretches the shape and the picture over the whole
 * window and pins the glyph to the top right. Clicks reach imgBannerClick and CloseClick through
 * the PictureControl callbacks.
 */
#include "extras/TExitWindow.h"

#include <QKeyEvent>

#include "extras/ExitWindowControls.h"
#include "platform/Process.h"

namespace extras {
namespace {

constexpr int kGlyphSize = 21;
constexpr int kGlyphTop = 8;
constexpr int kGlyphRight = 9;

}  // namespace

TExitWindow::TExitWindow(QString link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), link_(std::move(link)) {
  setObjectName(QStringLiteral("ExitWindow"));
  setWindowTitle(QStringLiteral("Exit Banner"));
  setModal(true);
  Shape1 = new ShapeControl(this);
  imgBanner = new PictureControl(this);
  imgBanner->setObjectName(QStringLiteral("imgBanner"));
  // The pointing hand appears only when a click will open a link.
  imgBanner->setCursor(link_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  imgBanner->SetOnClick([this] { imgBannerClick(); });
  imgClose = new PictureControl(this);
  imgClose->setObjectName(QStringLiteral("imgClose"));
  imgClose->SetPicture(CloseGlyph());
  imgClose->setCursor(Qt::PointingHandCursor);
  imgClose->setToolTip(QStringLiteral("Close"));
  imgClose->SetOnClick([this] { CloseClick(); });
  // The glyph is created after the banner and raised, so it is never covered by the full-size
  // picture below it.
  imgClose->raise();
}

bool TExitWindow::SetBanner(const QImage& picture, const QRect& screen) {
  if (picture.isNull()) return false;
  imgBanner->SetPicture(picture);
  const int w = picture.width();
  const int h = picture.height();
  // Integer division truncating toward zero, as the placement of every centred window.
  setGeometry(screen.x() + (screen.width() - w) / 2, screen.y() + (screen.height() - h) / 2, w, h);
  LayOut();
  return true;
}

void TExitWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void TExitWindow::LayOut() {
  Shape1->setGeometry(rect());
  imgBanner->setGeometry(rect());
  // For example, a window 600 wide puts the glyph at x = 600 - 9 - 21 = 570, y = 8.
  imgClose->setGeometry(width() - kGlyphRight - kGlyphSize, kGlyphTop, kGlyphSize, kGlyphSize);
}

void TExitWindow::keyPressEvent(QKeyEvent* event) {
  // Esc would reject a dialog; the banner closes only by a click or the system's close.
  event->accept();
}

void TExitWindow::imgBannerClick() {
  // The link is handed over without waiting for the opener, and the window closes whether or not a
  // link was opened.
  if (!link_.isEmpty()) platform::OpenAddress(link_, false);
  close();
}

void TExitWindow::CloseClick() { close(); }

}  // namespace extras
