/*
 * Builds the presentation panel: a raised frame of kWidth by kHeight holding five auto-raise tool
 * buttons in a row, each driven by a QAction whose icon is painted at run time. Play starts
 * disabled and Pause enabled, to match the playing state. The window's Play and Pause handlers
 * swap the two enabled states later.
 */
#include "app/PresentationPanel.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace app {
namespace {

// The panel's five 28 x 28 images, drawn rather than shipped.
QIcon DrawIcon(int image) {
  QPixmap pm(28, 28);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  switch (image) {
    case 0: {  // play
      QPainterPath path;
      path.moveTo(9, 6);
      path.lineTo(22, 14);
      path.lineTo(9, 22);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case 1:  // pause
      p.drawRect(8, 6, 4, 16);
      p.drawRect(16, 6, 4, 16);
      break;
    case 2:    // back
    case 3: {  // next
      QPainterPath path;
      const bool back = image == 2;
      for (int k = 0; k < 2; ++k) {
        // For next, k=0 draws a triangle from x 6 to 14 and k=1 one from 14 to 22. Back mirrors
        // this, from 20 to 12 and from 12 to 4, giving a double chevron.
        const double x0 = back ? 20 - k * 8 : 6 + k * 8;
        const double x1 = back ? x0 - 8 : x0 + 8;
        path.moveTo(x0, 7);
        path.lineTo(x1, 14);
        path.lineTo(x0, 21);
        path.closeSubpath();
      }
      p.drawPath(path);
      break;
    }
    default:  // close
      p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(8, 8, 20, 20);
      p.drawLine(20, 8, 8, 20);
      break;
  }
  return QIcon(pm);
}

QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    int image, bool enabled, int slot) {
  // The action and its button are both parented to owner, so Qt deletes them with the panel. Only
  // the action is returned; the button is reached through it.
  auto* action = new QAction(DrawIcon(image), caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  action->setEnabled(enabled);
  auto* button = new QToolButton(owner);
  button->setDefaultAction(action);
  button->setIconSize(QSize(28, 28));
  button->setAutoRaise(true);
  // Slot n starts at x = 4 + 37n and is 35 wide, leaving 2-pixel gaps. Slot 4 spans 152 to 187,
  // inside the 193-wide frame, and y 3 to 38 fits the height of 41.
  button->setGeometry(4 + slot * 37, 3, 35, 35);
  return action;
}

}  // namespace

PresentationPanel::PresentationPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PresPanel"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  resize(kWidth, kHeight);
  ActPlay =
      MakeAction(this, "ActPlay", QStringLiteral("&Play"), QStringLiteral("Play"), 0, false, 0);
  ActPause =
      MakeAction(this, "ActPause", QStringLiteral("P&ause"), QStringLiteral("Pause"), 1, true, 1);
  ActBack =
      MakeAction(this, "ActBack", QStringLiteral("&Back"), QStringLiteral("Back"), 2, true, 2);
  ActNext =
      MakeAction(this, "ActNext", QStringLiteral("&Next"), QStringLiteral("Next"), 3, true, 3);
  ActClose =
      MakeAction(this, "ActClose", QStringLiteral("&Close"), QStringLiteral("Close"), 4, true, 4);
}

}  // namespace app
