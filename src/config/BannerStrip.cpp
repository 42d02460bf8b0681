/*
 * Builds the configuration box's banner strip and loads its picture from the package.
 * LoadBannerImage extracts the banner section to a temporary file and reads it back by its
 * content. It gives a null image when the package has no banner, no temporary path is available,
 * or the picture cannot be read. SetPicture shows that image or clears the label, and SetLinked
 * sets the label's cursor and keyboard focus. The event filter on the label turns a left-button
 * release, or Space, Return or Enter when linked, into Clicked.
 */
#include "config/BannerStrip.h"

#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "gfx/WholePictureReader.h"
#include "package/ExtractedPicture.h"
#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"

namespace config {

QImage LoadBannerImage(const package::PackageFile& data) {
  // A size of zero or less means the package has no banner, so nothing is extracted.
  if (data.trailer.ConfigBannerSize <= 0) return {};
  const package::EmbeddedRange range =
      package::SectionRange(data, package::EmbeddedKind::ConfigBanner);
  const std::string file =
      package::TempFilePath(platform::GetTempFolder(), package::kConfigBannerFile);
  // An empty path means no temporary folder was found, so the strip stays blank.
  if (file.empty()) return {};
  // The file is named .BMP, but what the package holds is read by its content; a picture
  // its reader could not finish leaves the strip empty.
  base::Result<QImage> picture =
      package::ReadExtractedPicture(data, range, file, gfx::ReadWholePictureFile);
  if (picture.ok()) return std::move(picture.value());
  // The failure is logged under the item's label, and the caller gets a null image, which
  // SetPicture turns into a cleared label.
  platform::ReportSkipped(package::ItemLabel(range), "not shown", picture.error());
  return {};
}

BannerStrip::BannerStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BannerPlaceHolderPanel"));
  PanelWebBanner = new QFrame(this);
  PanelWebBanner->setObjectName(QStringLiteral("PanelWebBanner"));
  PanelWebBanner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The frame's style is set before the label takes contentsRect, because the sunken border
  // narrows that rectangle.
  PanelWebBanner->setGeometry(22, 5, 470, 62);
  imgBanner = new QLabel(PanelWebBanner);
  imgBanner->setObjectName(QStringLiteral("imgBanner"));
  imgBanner->setAlignment(Qt::AlignCenter);
  imgBanner->setGeometry(PanelWebBanner->contentsRect());
  // The label's mouse and key events come to eventFilter.
  imgBanner->installEventFilter(this);
}

void BannerStrip::SetPicture(const QImage& picture) {
  if (picture.isNull()) {
    imgBanner->clear();
  } else {
    imgBanner->setPixmap(QPixmap::fromImage(picture));
  }
}

void BannerStrip::SetLinked(bool linked) {
  linked_ = linked;
  imgBanner->setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
  imgBanner->setFocusPolicy(linked ? Qt::StrongFocus : Qt::NoFocus);
}

bool BannerStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgBanner) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A release counts only inside the label, so a press dragged off the label emits nothing.
      // Clicks do not depend on linked_; only keys check it.
      if (mouse->button() == Qt::LeftButton &&
          imgBanner->rect().contains(mouse->position().toPoint())) {
        emit Clicked();
        // Returning true consumes the event, so the label does not handle it as well.
        return true;
      }
    } else if (event->type() == QEvent::KeyPress && linked_) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit Clicked();
        return true;
      }
    }
  }
  // Other events and other watched objects go to the base filter.
  return QWidget::eventFilter(watched, event);
}

}  // namespace config
