/*
 * Builds the About dialog from widgets placed at fixed positions, then fills in the text in two
 * stages. The constructor ends with FormCreate, which sets the icon, the window title and the
 * Close caption. Each showEvent calls FormShow, which reads the title, the about text and the
 * address from the borrowed package strings. The link label opens nothing itself: activating it
 * calls LinkClick, which hands the address to the open_address callback.
 */
#include "config/TAboutWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include "config/SaverIcon.h"
#include "package/PackageText.h"
#include "package/Translation.h"

namespace config {
namespace {

// Looks the source text up through the package translation and converts the result from
// std::string to QString.
QString Translated(const char* source) {
  return QString::fromStdString(package::Translate(source));
}

}  // namespace

TAboutWindow::TAboutWindow(const package::TSCVarSizeInfo& strings,
                           std::function<void(const QString&)> open_address, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      strings_(strings),
      open_address_(std::move(open_address)) {
  setObjectName(QStringLiteral("AboutWindow"));
  setModal(true);
  setFixedSize(354, 211);

  imgIcon = new QLabel(this);
  imgIcon->setObjectName(QStringLiteral("imgIcon"));
  imgIcon->setGeometry(16, 16, 32, 32);

  // This default title, like the default version text below, stays in place whenever the package
  // string for it is empty.
  Title = new QLabel(QStringLiteral("Screen Saver"), this);
  Title->setObjectName(QStringLiteral("Title"));
  Title->setTextFormat(Qt::PlainText);
  QFont title_font = Title->font();
  title_font.setBold(true);
  title_font.setPixelSize(16);
  Title->setFont(title_font);
  Title->setGeometry(64, 16, 281, 24);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  // With no horizontal scrolling and a resizable, word-wrapped label, long text grows downward and
  // scrolls vertically.
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setGeometry(64, 48, 281, 85);
  Text = new QLabel(QStringLiteral("Version 1.0"));
  Text->setObjectName(QStringLiteral("Text"));
  Text->setTextFormat(Qt::PlainText);
  Text->setWordWrap(true);
  Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ScrollBox1->setWidget(Text);

  Link = new QLabel(this);
  Link->setObjectName(QStringLiteral("Link"));
  Link->setTextFormat(Qt::RichText);
  // Qt does not follow the placeholder href; linkActivated goes to LinkClick instead.
  Link->setOpenExternalLinks(false);
  Link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  Link->setCursor(Qt::PointingHandCursor);
  Link->setGeometry(64, 136, 193, 20);
  connect(Link, &QLabel::linkActivated, this, [this] { LinkClick(); });

  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel->setGeometry(8, 164, 337, 2);

  btnClose = new QPushButton(this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setGeometry(264, 176, 82, 25);
  btnClose->setDefault(true);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate();
}

void TAboutWindow::FormCreate() {
  // The executable carries no icon resource: the program's own drawn icon stands in.
  const QIcon icon = SaverIcon();
  // The pixmap is rendered at the window's device pixel ratio, so the 32 x 32 label stays sharp on
  // scaled screens.
  imgIcon->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatio()));
  setWindowIcon(icon);
  setWindowTitle(Translated("About"));
  btnClose->setText(Translated("Close"));
}

void TAboutWindow::FormShow() {
  if (!strings_.Title.empty()) Title->setText(package::PackageText(strings_.Title));
  if (!strings_.AboutText.empty()) Text->setText(package::PackageText(strings_.AboutText));
  // With no address the link is hidden; a later showing that has an address shows it again.
  if (strings_.WebsiteUrl.empty()) {
    Link->hide();
    return;
  }
  // The address is shown as text: whatever it holds is never read as markup.
  const QString address = package::PackageText(strings_.WebsiteUrl);
  // The address is cut with an ellipsis to the label's width, while the tool tip and accessible
  // name keep the whole address.
  const QString shown = Link->fontMetrics().elidedText(address, Qt::ElideRight, Link->width());
  // Escaping after eliding means the width is measured on the visible characters rather than on
  // HTML entities.
  Link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(shown.toHtmlEscaped()));
  Link->setToolTip(address);
  Link->setAccessibleName(address);
  Link->show();
}

void TAboutWindow::showEvent(QShowEvent* event) {
  FormShow();
  // Each showing starts on Close, so Enter closes the window; the link keeps the keyboard
  // focus of an earlier showing otherwise, and Enter would open the site again.
  btnClose->setFocus(Qt::OtherFocusReason);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

void TAboutWindow::LinkClick() {
  // The address is read again at click time instead of taken from the label, whose text may be
  // elided.
  if (open_address_) open_address_(package::PackageText(strings_.WebsiteUrl));
}

}  // namespace config
