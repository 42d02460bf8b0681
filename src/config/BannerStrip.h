#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "package/PackageFile.h"

class QFrame;
class QLabel;

namespace config {

// The configuration banner picture of the package: copied to its temporary file, loaded,
// and the file removed. A null image when the package has none, its range lies outside the
// package or it cannot be read (the strip then stays empty).
QImage LoadBannerImage(const package::PackageFile& data);

// The strip at the top of the configuration box (`BannerPlaceHolderPanel`): a lowered
// frame (`PanelWebBanner`) with the banner picture centred in it (`imgBanner`). When the
// banner has a link, the picture shows a pointing hand, takes the keyboard focus and
// raises Clicked on a click, Enter or Space. Main thread only.
class BannerStrip : public QWidget {
  Q_OBJECT

 public:
  explicit BannerStrip(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  void SetLinked(bool linked);
  bool Linked() const { return linked_; }
  QLabel* Image() const { return imgBanner; }

 signals:
  void Clicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFrame* PanelWebBanner = nullptr;
  QLabel* imgBanner = nullptr;
  bool linked_ = false;
};

}  // namespace config
