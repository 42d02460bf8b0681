// The exit banner window and the exit link: size and place, the controls, what a click
// opens, one banner per run, and a damaged picture that shows nothing.
#include "extras/ExitBanner.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "StandInOpener.h"
#include "extras/ExitLink.h"
#include "extras/ExitWindowControls.h"
#include "extras/TExitWindow.h"
#include "platform/TempFolder.h"
#include "support/Application.h"
#include "support/PictureFiles.h"
#include "support/Saver.h"
#include "support/UserDirsTest.h"

namespace extras {
namespace {

// 468 x 60: red, with a transparent hole at the left end.
std::vector<uint8_t> BannerPng() {
  // ARGB32 keeps the alpha channel through the PNG encoding; columns 0 to 39 are fully
  // transparent.
  QImage image(468, 60, QImage::Format_ARGB32);
  image.fill(qRgb(200, 0, 0));
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  return testsupport::EncodeBytes(image, "png");
}

// Sends a left-button press and release straight to the widget, with the global point mapped from
// the local one, so the click is handled before this returns.
void Click(QWidget* widget, QPoint at) {
  const QPointF local(at);
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

class ExitBannerTest : public testsupport::UserDirsTest {
 protected:
  // Writes a saver carrying the banner bytes, link and extension, then reads it back in Full form
  // into package_; the returned source points at package_, so each call replaces what earlier
  // sources see.
  ExitBannerSource Saver(std::vector<uint8_t> banner, const std::string& link,
                         const std::string& ext = ".png") {
    package::PackageDescription d;
    d.strings.Title = "Banner Test";
    d.strings.ExitBannerLink = link;
    d.trailer.ExitBannerExt = ext;
    d.exit_banner = std::move(banner);
    std::optional<package::PackageFile> saver =
        testsupport::WriteAndReadSaver(dir_.path(), d, package::ReadForm::Full, &exe_);
    EXPECT_TRUE(saver.has_value());
    if (saver) package_ = std::move(*saver);
    // Holds only the address of package_, so later changes to package_ show through this source.
    return {&package_};
  }

  // Banner files in the temp folder start with SSEB; an empty listing means display or failure
  // removed its file.
  bool NoBannerFileLeft() const {
    return QDir(QString::fromStdString(platform::GetTempFolder()))
        .entryList({"SSEB*"}, QDir::Files)
        .isEmpty();
  }

  // Records each opening it receives; Calls reads them at once and WaitForCalls waits for a given
  // number of them.
  testing::StandInOpener opener_;
  // Filled with the written saver's executable path.
  std::string exe_;
  package::PackageFile package_;
};

TEST_F(ExitBannerTest, WindowHasThePicturesSizeCentredWithItsControls) {
  const ExitBannerSource source =
      Saver(BannerPng(), "example.com/caf\xE9?a=1&b=2");  // a Windows-1252 byte
  bool created = false;
  int runs = 0;
  // The callback runs once with the built window, and `created` is set; after it returns, the
  // outcome is kShown.
  const ExitBannerOutcome outcome = DisplayExitBanner(source, created, [&](TExitWindow& w) {
    ++runs;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.size(), QSize(468, 60));
    // Centred on the primary screen: on a 1920 x 1080 screen at (0, 0) that is x = (1920 − 468) /
    // 2 = 726 and y = (1080 − 60) / 2 = 510.
    EXPECT_EQ(w.pos(), QPoint(screen.x() + (screen.width() - 468) / 2,
                              screen.y() + (screen.height() - 60) / 2));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.windowTitle(), "Exit Banner");
    EXPECT_EQ(w.imgBanner->geometry(), QRect(0, 0, 468, 60));
    // A 21 x 21 glyph 9 px in from the right edge and 8 px down, so x = 468 − 9 − 21 = 438.
    EXPECT_EQ(w.imgClose->geometry(), QRect(468 - 9 - 21, 8, 21, 21));
    EXPECT_EQ(w.imgBanner->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.imgClose->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.imgClose->toolTip(), "Close");

    // The shape shows through the picture's transparent part, outlined in black.
    const QImage shot = w.grab().toImage();
    // Column 0 and row 0 lie on the black outline, (20, 30) lies inside the transparent hole and
    // shows white, and (200, 30) is the red picture, 200 being 0xC8.
    EXPECT_EQ(shot.pixel(0, 30) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shot.pixel(20, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shot.pixel(20, 30) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(200, 30) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(shot.pixel(468 - 9 - 11, 8 + 10) & 0xFFFFFF, 0xFFFFFFu);  // the glyph's cross
    EXPECT_EQ(shot.pixel(468 - 9 - 11, 8 + 3) & 0xFFFFFF, 0x404040u);   // its disc

    w.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.isVisible());  // keys do not close it
    // A click on the banner closes the window and hands the link to the opener.
    Click(w.imgBanner, QPoint(200, 30));
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(outcome, ExitBannerOutcome::kShown);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(created);
  EXPECT_EQ(opener_.WaitForCalls(1), QStringList{"1|http://example.com/caf%C3%A9?a=1&b=2"});
  EXPECT_TRUE(NoBannerFileLeft());

  // One banner per run.
  EXPECT_EQ(DisplayExitBanner(source, created, [&](TExitWindow&) { ++runs; }),
            ExitBannerOutcome::kAlreadyShown);
  // Still 1: after the first display `created` is true, so the callback is not run again.
  EXPECT_EQ(runs, 1);
}

TEST_F(ExitBannerTest, ClickWithoutALinkAndTheCloseGlyphOnlyClose) {
  {
    const ExitBannerSource source = Saver(BannerPng(), "");
    bool created = false;
    DisplayExitBanner(source, created, [&](TExitWindow& w) {
      // Without a link the banner keeps the arrow cursor and a click only closes the window.
      EXPECT_EQ(w.imgBanner->cursor().shape(), Qt::ArrowCursor);
      w.show();
      Click(w.imgBanner, QPoint(200, 30));
      EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(created);
  }
  {
    const ExitBannerSource source = Saver(BannerPng(), "http://example.com/");
    bool created = false;
    DisplayExitBanner(source, created, [&](TExitWindow& w) {
      w.show();
      // The close glyph closes the window without opening the link.
      Click(w.imgClose, QPoint(10, 10));
      EXPECT_FALSE(w.isVisible());
    });
  }
  // Give a wrongly started opener time to write before saying it never ran.
  EXPECT_TRUE(opener_.WaitForCalls(1, 500).isEmpty());
}

TEST_F(ExitBannerTest, NoBannerOrADamagedOneShowsNothing) {
  bool created = false;
  int runs = 0;
  const auto count = [&](TExitWindow&) { ++runs; };
  // An empty banner gives kNone and leaves `created` false.
  EXPECT_EQ(DisplayExitBanner(Saver({}, "http://example.com/"), created, count),
            ExitBannerOutcome::kNone);
  EXPECT_FALSE(created);

  const std::vector<uint8_t> junk(200, 0x33);
  // Bytes that do not decode give kFailed without running the callback or leaving a file behind.
  EXPECT_EQ(DisplayExitBanner(Saver(junk, "http://example.com/"), created, count),
            ExitBannerOutcome::kFailed);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(NoBannerFileLeft());

  // A package whose banner lies outside the file: refused before anything is read.
  ExitBannerSource source = Saver(BannerPng(), "");
  // This changes package_ after Saver returned; the source points at it, so the display sees a
  // banner claimed to extend past the saver file.
  package_.trailer.ExitBannerPackedSize = 0x7FFFFFF;
  // A fresh flag, so the result cannot come from an earlier call having set `created`.
  bool created_again = false;
  EXPECT_EQ(DisplayExitBanner(source, created_again, count), ExitBannerOutcome::kFailed);
  EXPECT_EQ(runs, 0);
}

// A banner whose file ends early (the first 600 bytes of a 470 x 62 picture) shows no window
// at all, in any format: never rows of memory that the file did not fill.
TEST_F(ExitBannerTest, ABannerCutShortShowsNothing) {
  const QImage pattern = testsupport::TestPattern(470, 62);
  // Every format must show the whole picture once, then fail on each cut; runs ends at 1 for each
  // format.
  for (const testsupport::PictureFile& picture : testsupport::PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    ASSERT_FALSE(picture.bytes.isEmpty()) << "no encoder";
    int runs = 0;
    const auto count = [&](TExitWindow&) { ++runs; };
    bool created = false;
    const std::vector<uint8_t> whole(picture.bytes.begin(), picture.bytes.end());
    EXPECT_EQ(DisplayExitBanner(Saver(whole, "", picture.ext), created, count),
              ExitBannerOutcome::kShown);
    // Each cut rewrites package_ with a shortened banner, so no earlier source is reused.
    for (const qsizetype cut : testsupport::CutPoints(picture.bytes)) {
      SCOPED_TRACE(cut);
      bool created_cut = false;
      const std::vector<uint8_t> part(picture.bytes.begin(), picture.bytes.begin() + cut);
      EXPECT_EQ(DisplayExitBanner(Saver(part, "", picture.ext), created_cut, count),
                ExitBannerOutcome::kFailed);
      EXPECT_TRUE(NoBannerFileLeft());
    }
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(ExitBannerTest, ExitLinkGoesToTheOpenerAsOneCheckedArgument) {
  const struct {
    std::string link;
    int version;
    bool started;
    const char* recorded;
  } cases[] = {
      {"", -1, false, nullptr},
      {"www.example.com/a", -1, true, "1|http://www.example.com/a"},
      {"https://example.com/a;b$(id)&c", -1, true, "1|https://example.com/a;b$(id)&c"},
      {"mailto:someone@example.com", -1, true, "1|mailto:someone@example.com"},
      {"file:///etc/passwd", -1, false, nullptr},
      {"javascript:alert(1)", -1, false, nullptr},
      {"https://example.com/waited", 5, true, "1|https://example.com/waited"},
  };
  // How many openings should have been recorded so far; refused links add none.
  int expected_calls = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(OpenExitLink(QString::fromStdString(c.link), c.version), c.started) << c.link;
    if (c.recorded) {
      ++expected_calls;
      // A version of 5 or more waits for the browser: its line is there on return.
      const QStringList calls =
          c.version >= 5 ? opener_.Calls() : opener_.WaitForCalls(expected_calls);
      ASSERT_EQ(calls.size(), expected_calls) << c.link;
      EXPECT_EQ(calls.back(), c.recorded);
    }
  }
  // Waiting 300 ms for one more opening must still find the same count, so no refused link started
  // the opener.
  EXPECT_EQ(opener_.WaitForCalls(expected_calls + 1, 300).size(), expected_calls);
}

}  // namespace
}  // namespace extras
