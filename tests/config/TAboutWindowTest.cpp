/*
 * Tests the About dialog on its own, apart from the configuration box. Each test fills the package
 * title, text and address in strings_, creates the window with a callback that records opened
 * addresses, and checks its labels, link, focus, icon, scrolling and captions. The translation
 * table is freed before and after each test so captions start in English unless a test loads one.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "ConfigFixture.h"
#include "config/SaverIcon.h"
#include "config/TAboutWindow.h"
#include "support/Wait.h"

namespace config {
namespace {

class AboutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    package::FreeTranslation();
  }
  void TearDown() override { package::FreeTranslation(); }

  // Builds the window from strings_ as it is now, so tests set strings_ first; each call makes a
  // new window, and the previous one goes when its unique_ptr is replaced.
  std::unique_ptr<TAboutWindow> Show() {
    auto about = std::make_unique<TAboutWindow>(
        strings_, [this](const QString& a) { opened_.push_back(a.toStdString()); });
    about->show();
    return about;
  }

  package::TSCVarSizeInfo strings_;
  std::vector<std::string> opened_;
};

TEST_F(AboutWindowTest, ShowsThePackageTextsOrItsOwnWhereTheyAreEmpty) {
  // Empty title and text fall back to Screen Saver and Version 1.0; tags show as written since
  // both labels are plain text, and the package's Windows-1252 bytes become the matching Unicode
  // letters.
  const struct {
    const char* title;
    const char* text;
    const char* url;
    const char* shown_title;
    const char* shown_text;
  } cases[] = {
      {"", "", "", "Screen Saver", "Version 1.0"},
      {"Ocean Views", "Photos by A. Author", "", "Ocean Views", "Photos by A. Author"},
      {"<b>T</b>", "<i>x</i>", "example.org", "<b>T</b>", "<i>x</i>"},  // never markup
      {"Caf\xe9", "\xc9t\xe9", "", "Caf\u00e9", "\u00c9t\u00e9"},       // Windows-1252 package text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    strings_.Title = c.title;
    strings_.AboutText = c.text;
    strings_.WebsiteUrl = c.url;
    auto about = Show();
    EXPECT_EQ(about->size(), QSize(354, 211));
    EXPECT_EQ(about->TitleLabel()->text(), QString::fromUtf8(c.shown_title));
    EXPECT_EQ(about->TitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(about->TextLabel()->text(), QString::fromUtf8(c.shown_text));
    EXPECT_EQ(about->TextLabel()->textFormat(), Qt::PlainText);
    // The link label shows only when an address is given.
    EXPECT_EQ(about->LinkLabel()->isVisible(), *c.url != 0);
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->CloseButton()->text(), "Close");
  }
}

TEST_F(AboutWindowTest, LinkShowsTheAddressEscapedAndOpensItOnClick) {
  strings_.WebsiteUrl = "example.org/?a=<b>&c";
  auto about = Show();
  QLabel* link = about->LinkLabel();
  // The link label holds markup, so <, > and & in the address appear as entities, while a click
  // opens the raw address.
  EXPECT_TRUE(link->text().contains("example.org/?a=&lt;b&gt;&amp;c"));
  // The link label is at most 193 pixels wide.
  EXPECT_LE(link->width(), 193);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "example.org/?a=<b>&c");
}

TEST_F(AboutWindowTest, EnterInAReopenedWindowPressesCloseNotTheLink) {
  strings_.WebsiteUrl = "example.org";
  auto about = Show();
  QApplication::setActiveWindow(about.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(about.get()));
  QLabel* link = about->LinkLabel();
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
  ASSERT_EQ(opened_.size(), 1u);
  // The link now has the keyboard focus; Esc ends this showing.
  QTest::keyClick(about.get(), Qt::Key_Escape);
  ASSERT_FALSE(about->isVisible());

  about->show();
  QApplication::setActiveWindow(about.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(about.get()));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // On reopening, the focus goes back to Close instead of staying on the link, so Return closes
  // the dialog as Accepted and opens nothing more.
  EXPECT_EQ(focus, about->CloseButton());
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_FALSE(about->isVisible());
  EXPECT_EQ(about->result(), QDialog::Accepted);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(AboutWindowTest, ShowsTheProgramsOwnIconNotAStockOne) {
  auto about = Show();
  // The icon label is found by its object name.
  auto* icon = about->findChild<QLabel*>("imgIcon");
  ASSERT_NE(icon, nullptr);
  const QImage shown = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(shown.isNull());
  // The shown pixmap must match the saver icon rendered at 32 x 32 at the label's pixel ratio, and
  // differ from the style's stock desktop icon.
  const QImage own = SaverIcon()
                         .pixmap(QSize(32, 32), icon->devicePixelRatio())
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
  const QImage stock = about->style()
                           ->standardIcon(QStyle::SP_DesktopIcon)
                           .pixmap(32, 32)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shown, own);
  EXPECT_NE(shown, stock);
  EXPECT_FALSE(about->windowIcon().isNull());
}

TEST_F(AboutWindowTest, LongTextScrollsInsideItsBox) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "A line of the author's text that wraps. ";
  strings_.AboutText = text;
  auto about = Show();
  auto* scroll = about->findChild<QScrollArea*>("ScrollBox1");
  ASSERT_NE(scroll, nullptr);
  // 40 repeated sentences need more than the scroll box's 85 pixels at the viewport width, so the
  // vertical bar gets a range; horizontal scrolling is off, so the text wraps.
  EXPECT_EQ(scroll->geometry(), QRect(64, 48, 281, 85));
  EXPECT_GT(about->TextLabel()->heightForWidth(scroll->viewport()->width()), 85);
  // The scroll range is set after layout, so the test waits for it.
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 2000));
  EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(AboutWindowTest, CaptionsAreTranslatedWhenTheWindowIsCreated) {
  package::LoadTranslation("Screen Saver\nAbout=Info\nClose=Ende", package::kTranslationSection);
  // The translation is loaded before Show because captions are translated when the window is
  // created.
  auto about = Show();
  EXPECT_EQ(about->windowTitle(), "Info");
  EXPECT_EQ(about->CloseButton()->text(), "Ende");
}

}  // namespace
}  // namespace config
