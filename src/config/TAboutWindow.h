#pragma once

#include <QDialog>
#include <functional>

#include "package/format/Records.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace config {

// The About window: the saver's title, its author's text and web address. Created once and
// shown modally as often as asked; each showing reads the package strings afresh, since
// the Website button may have changed the stored address. Main thread only.
class TAboutWindow : public QDialog {
  Q_OBJECT

 public:
  // `strings` must outlive the window; `open_address` opens the link.
  TAboutWindow(const package::TSCVarSizeInfo& strings,
               std::function<void(const QString&)> open_address, QWidget* parent = nullptr);

  QLabel* TitleLabel() const { return Title; }
  QLabel* TextLabel() const { return Text; }
  QLabel* LinkLabel() const { return Link; }
  QPushButton* CloseButton() const { return btnClose; }

  void LinkClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();

  const package::TSCVarSizeInfo& strings_;
  std::function<void(const QString&)> open_address_;
  QLabel* imgIcon = nullptr;
  QLabel* Title = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Text = nullptr;
  QLabel* Link = nullptr;
  QPushButton* btnClose = nullptr;
};

}  // namespace config
