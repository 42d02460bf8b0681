#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include "ConfigFixture.h"
#include "config/TAboutWindow.h"
#include "config/WebAddress.h"
#include "support/Wait.h"

namespace config {
namespace {

TEST(WithWebScheme, AddsHttpOnlyWhereNoWebOrMailSchemeIsGiven) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"www.example.org", "http://www.example.org"},
      {"WWW.EXAMPLE.ORG/Path", "http://WWW.EXAMPLE.ORG/Path"},  // letters kept
      {"http://example.org", "http://example.org"},
      {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
      {"https://example.org", "https://example.org"},  // not "http://https://..."
      {"HTTPS://example.org", "HTTPS://example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      // A web scheme with too few slashes, or after blanks, is still one: the opener mends
      // it as a browser does, and no second "http://" goes in front.
      {"http:/example.org", "http:/example.org"},
      {"Http:\\\\example.org", "Http:\\\\example.org"},
      {"  http://example.org", "  http://example.org"},
      {"\xEF\xBB\xBFhttp://example.org", "\xEF\xBB\xBFhttp://example.org"},
      {"  www.example.org", "http://www.example.org"},
      {"ftp://example.org", "http://ftp://example.org"},  // the opener refuses it later
  };
  for (const auto& c : cases) EXPECT_EQ(WithWebScheme(c.in), c.out) << c.in;
}

// The Website button and the About link go through the desktop's opener (xdg-open), which
// hands a web address to $BROWSER when no desktop is running; a script records it.
class DesktopOpenerTest : public testing::ConfigBoxTest {
 protected:
  void SetUp() override {
    ConfigBoxTest::SetUp();
    ASSERT_FALSE(QStandardPaths::findExecutable("xdg-open").isEmpty())
        << "xdg-open is missing: run scripts/install-deps.sh";
    record_ = dir_.filePath("opened.txt");
    const QString script = dir_.filePath("browser.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_.toLocal8Bit() + "'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.Set("BROWSER", script.toStdString());
    env_.Unset("XDG_CURRENT_DESKTOP");
  }
  // The lines the browser received once `count` of them have arrived (10 s at most).
  QStringList Received(int count) {
    QStringList lines;
    (void)testsupport::WaitUntil(
        [&] {
          QFile f(record_);
          if (!f.open(QIODevice::ReadOnly)) return false;
          lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
          return lines.size() >= count;
        },
        10000);
    return lines;
  }

  QString record_;
};

TEST_F(DesktopOpenerTest, WebsiteButtonAndAboutLinkReachTheBrowserUnchanged) {
  package_.strings.WebsiteUrl = "example.org/a;b?x=$(id)";
  window_ = std::make_unique<QWidget>();
  auto* box = new CfgBox(window_.get());
  CfgBoxSetup setup;
  setup.package = package_;
  setup.settings = settings_;
  box->Activate(std::move(setup));  // no opener given: the desktop's
  window_->show();

  QTest::mouseClick(box->btnWebsite, Qt::LeftButton);
  box->AboutWindow()->LinkClick();
  const QStringList lines = Received(2);
  ASSERT_EQ(lines.size(), 2);
  // One argument each, shell characters as they were (only URL-encoded).
  EXPECT_EQ(lines[0], "http://example.org/a;b?x=$(id)");
  EXPECT_EQ(lines[1], lines[0]);
}

// What a browser would do with these: the blanks, quotes and letters beyond ASCII that may
// not stand in an address are percent-encoded, a scheme's missing slashes are mended.
TEST_F(DesktopOpenerTest, AddressesABrowserWouldMendAreOpenedMended) {
  const struct {
    const char* stored;
    const char* opened;
  } cases[] = {
      {"www.example.com/a b c", "http://www.example.com/a%20b%20c"},
      {"http:/example.org/caf\xc3\xa9?q=\"x y\"", "http://example.org/caf%C3%A9?q=%22x%20y%22"},
  };
  int opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    package_.strings.WebsiteUrl = c.stored;
    window_ = std::make_unique<QWidget>();
    auto* box = new CfgBox(window_.get());
    CfgBoxSetup setup;
    setup.package = package_;
    setup.settings = settings_;
    box->Activate(std::move(setup));
    window_->show();
    // The About link opens the stored address as it stands, the Website button after
    // adding a missing scheme; both reach the browser mended.
    box->AboutWindow()->LinkClick();
    QTest::mouseClick(box->btnWebsite, Qt::LeftButton);
    opened += 2;
    const QStringList lines = Received(opened);
    ASSERT_EQ(lines.size(), opened);
    EXPECT_EQ(lines[opened - 2], c.opened);
    EXPECT_EQ(lines[opened - 1], c.opened);
  }
}

}  // namespace
}  // namespace config
