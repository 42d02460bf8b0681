#pragma once

#include <QFrame>

class QAction;

namespace app {

// The small raised panel a presentation shows when the mouse moves: buttons for the five
// presentation actions, with their captions as accessible text and their hints as tips.
class PresentationPanel : public QFrame {
  Q_OBJECT

 public:
  explicit PresentationPanel(QWidget* parent = nullptr);

  QAction* ActPlay = nullptr;
  QAction* ActPause = nullptr;
  QAction* ActBack = nullptr;
  QAction* ActNext = nullptr;
  QAction* ActClose = nullptr;

  static constexpr int kWidth = 193;
  static constexpr int kHeight = 41;
};

}  // namespace app
