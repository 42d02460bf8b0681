/*
 * Tests the saver window's configuration box. Each test writes a saver package into the fixture's
 * dir_ with WriteSaverIn and starts a window on it with /c, or with no argument. It then checks
 * sizes and captions, or works the box's widgets with simulated mouse and key input. Pressing
 * Close writes the chosen settings to the user registry, and a later start with /s reads them
 * back. So the tests keep the order: write the package, configure, close, read or run.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "SaverFixture.h"
#include "app/Messages.h"
#include "app/TSSWindow.h"
#include "config/CfgBox.h"
#include "config/TAboutWindow.h"
#include "display/DisplayWidget.h"
#include "package/Settings.h"
#include "platform/Registry.h"
#include "support/Application.h"
#include "support/Saver.h"

namespace app {
namespace {

using testing::TwoSlidePackage;

class TSSWindowConfigBoxTest : public testing::WindowTest {
 protected:
  // Scrolls the row into view first, because a far row such as 114 may lie outside the viewport,
  // where a click at its rectangle's centre would miss it.
  static void ClickEffect(config::CfgBox* box, int row) {
    QListWidget* list = box->lbEffects;
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(TSSWindowConfigBoxTest, WindowTakesThePanelsSizeAndTheSaversTitle) {
  package::PackageDescription d = TwoSlidePackage();
  const std::string plain = testsupport::WriteSaverIn(dir_.path(), "plain.scr", d);
  // Both the /c switch and an empty argument list must open the configuration box rather than the
  // show.
  for (QStringList args : {QStringList{"/c"}, QStringList{}}) {
    auto window = Start(plain, args);
    ASSERT_FALSE(window->EndRequested());
    window->show();
    EXPECT_EQ(window->size(), QSize(513, 297));
    EXPECT_EQ(window->windowTitle(), "Test Saver");
    // On X11 the display name ends every window's title: the playlist editor's would read
    // "My Playlist — Test Saver".
    EXPECT_NE(QGuiApplication::applicationDisplayName(), "Test Saver");
    EXPECT_TRUE(window->ConfigBox()->isVisible());
    EXPECT_FALSE(window->MainDisplay()->isVisible());
    // The window hands the box its playlist editor.
    EXPECT_TRUE(window->ConfigBox()->btnPlaylistEditor->isEnabled());
  }

  // Sixty-four zero bytes count as a declared banner, and the same package then opens 69 pixels
  // taller: 366 instead of 297.
  d.config_banner = std::vector<uint8_t>(64, 0);  // declared, if not a picture
  auto banner = Start(testsupport::WriteSaverIn(dir_.path(), "banner.scr", d), {"/c"});
  banner->show();
  EXPECT_EQ(banner->size(), QSize(513, 366));
}

TEST_F(TSSWindowConfigBoxTest, ClosingSavesWhatTheUserChoseAndTheSaverRunsWithIt) {
  package::PackageDescription d = TwoSlidePackage();
  d.trailer.Seconds = 5;
  d.strings.EffectList = std::string{char(1), char(2), char(3)};
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);

  auto window = Start(scr, {"/c"});
  window->show();
  config::CfgBox* box = window->ConfigBox();
  box->edSeconds->setFocus();
  // Ctrl+A selects the spin box's whole text, so typing 17 replaces the package's 5 instead of
  // joining it.
  QTest::keyClick(box->edSeconds, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box->edSeconds, "17");
  // Clicks near the left edge at half the button's height; the stored DisplayOrder of 1 checked
  // below is what this choice saves.
  QTest::mouseClick(box->rbRandom, Qt::LeftButton, {}, QPoint(6, box->rbRandom->height() / 2));
  box->PageControl->setCurrentWidget(box->tsEffects);
  // Clearing the list first leaves only the two effects checked next, replacing the package's 1,
  // 2, 3.
  QTest::mouseClick(box->btnSelectNone, Qt::LeftButton);
  for (int row : {9, 114}) {  // effects 10 and 115, checked with the keyboard
    ClickEffect(box, row);
    // Space toggles the item the click made current; the stored list holds row plus one, so rows 9
    // and 114 give effects 10 and 115.
    QTest::keyClick(box->lbEffects->viewport(), Qt::Key_Space);
  }
  QTest::mouseClick(box->btnClose, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  window.reset();

  package::SaverSettings stored;
  // Close has already written the settings, which are read back from the user registry under the
  // saver's title.
  ASSERT_TRUE(package::ReadSettings(platform::UserRegistry(), "Test Saver", &stored).ok());
  EXPECT_EQ(stored.Seconds, 17);
  EXPECT_EQ(stored.DisplayOrder, 1);
  EXPECT_EQ(stored.EffectList, (std::string{char(10), char(115)}));

  auto saver = Start(scr, {"/s"});
  ASSERT_FALSE(saver->EndRequested());
  EXPECT_EQ(saver->Settings().Seconds, 17);
  EXPECT_EQ(saver->Settings().EffectList, (std::string{char(10), char(115)}));
  // Seconds are stored as 17 and the slide timer counts milliseconds: 17 × 1000 = 17000.
  EXPECT_EQ(saver->SlideTimer()->interval(), 17000);
  saver.reset();
}

// A stored value of the wrong type stops a saver run, with the file and the value named,
// but the configuration box opens on it, shows the package's value and mends the type.
TEST_F(TSSWindowConfigBoxTest, WrongTypedSettingStopsTheSaverButTheBoxMendsIt) {
  package::PackageDescription d = TwoSlidePackage();
  d.trailer.Seconds = 5;
  d.trailer.ExitESC = true;
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);
  const QString file = dir_.filePath("config/slidesaver/registry");
  QDir().mkpath(QFileInfo(file).path());
  QFile registry(file);
  ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
  // Seconds and ExitESC are stored as strings where other types are expected, while Loop is a
  // dword and so stays a valid user value.
  registry.write(
      "# slidesaver registry 1\n[Software\\Velmora\\Test Saver]\n"
      "Seconds=string:12\nExitESC=string:no\nLoop=dword:1\n");
  registry.close();

  ::testing::internal::CaptureStderr();
  // Stderr is captured so the message can be searched for the corrupted-file line, the registry
  // file's path and the offending value's name.
  auto saver = Start(scr, {"/s"});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saver->EndRequested());
  EXPECT_EQ(saver->ExitCode(), kExitDamagedPackage);
  for (const std::string& part :
       {std::string("* The file is corrupted"), file.toStdString(), std::string("\"Seconds\"")})
    EXPECT_NE(said.find(part), std::string::npos) << said;
  saver.reset();

  ::testing::internal::CaptureStderr();
  // The box only notes the bad ExitESC on stderr and keeps going, falling back to the package's
  // trailer values: 5 seconds and ExitESC on.
  auto window = Start(scr, {"/c"});
  const std::string noted = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(window->EndRequested()) << noted;
  EXPECT_NE(noted.find("\"ExitESC\""), std::string::npos) << noted;
  window->show();
  config::CfgBox* box = window->ConfigBox();
  EXPECT_EQ(box->edSeconds->value(), 5);
  EXPECT_TRUE(box->cbExitEscape->isChecked());
  EXPECT_TRUE(box->cbLoop->isChecked());  // the well-typed value is the user's
  // Closing writes the settings back with their proper types, which is what lets the final /s run
  // start.
  QTest::mouseClick(box->btnClose, Qt::LeftButton);
  window.reset();

  package::SaverSettings stored;
  ASSERT_TRUE(package::ReadSettings(platform::UserRegistry(), "Test Saver", &stored).ok());
  EXPECT_EQ(stored.Seconds, 5);
  EXPECT_TRUE(stored.ExitESC);
  EXPECT_TRUE(stored.Loop);
  EXPECT_FALSE(Start(scr, {"/s"})->EndRequested());
}

TEST_F(TSSWindowConfigBoxTest, TranslatedPackageShowsTranslatedCaptions) {
  package::PackageDescription d = TwoSlidePackage();
  // The text before the first CR LF precedes key=value pairs; only About, Close and Effects are
  // translated here.
  d.strings.Translation = "Screen Saver\r\nAbout=Info\r\nClose=Ende\r\nEffects=Effekte";
  auto window = Start(testsupport::WriteSaverIn(dir_.path(), "de.scr", d), {"/c"});
  config::CfgBox* box = window->ConfigBox();
  // The button caption adds three dots to the translated word, while the about window's title
  // checked last keeps plain Info.
  EXPECT_EQ(box->btnAbout->text(), "Info...");
  EXPECT_EQ(box->btnClose->text(), "Ende");
  EXPECT_EQ(box->PageControl->tabText(box->PageControl->indexOf(box->tsEffects)), "Effekte");
  EXPECT_EQ(box->AboutWindow()->windowTitle(), "Info");
}

}  // namespace
}  // namespace app
