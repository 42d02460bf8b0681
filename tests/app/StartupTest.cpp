/*
 * Starts the main window from saver files written into the test's own folder and checks what each
 * start decides. The run mode comes from the arguments, the name the program was invoked under or
 * a locker window, and it sets which parts of the package are read. The tests also check whether
 * the window ends at once and with which exit status. Damaged packages, a Flash control with no
 * player, and stored settings of the wrong type or with a garbage line are each checked against
 * that status. Settings written through the registry key carry over between starts within one
 * test, so their order matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWindow>

#include "SaverFixture.h"
#include "app/Messages.h"
#include "app/StartupError.h"
#include "app/TSSWindow.h"
#include "package/Settings.h"
#include "platform/FlashControl.h"
#include "platform/Registry.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Ok.h"
#include "support/Saver.h"

namespace app {
namespace {

using testing::TwoSlidePackage;

class StartupTest : public testing::WindowTest {};

// Four starts from one file, each window reset before the next. "/s" reads the item tables (two
// items). "/c" reads only the strings, so the title is known but the tables are not. "/p" with an
// argument that is no window still starts and reads nothing of the package. "/a" ends at once with
// status 0.
TEST_F(StartupTest, EachRunModeSetsItsFlagsAndReadsWhatItNeeds) {
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", TwoSlidePackage());

  auto saver = Start(scr, {"/s"});
  EXPECT_FALSE(saver->EndRequested());
  EXPECT_TRUE(saver->RunMode().SaverActive);
  EXPECT_FALSE(saver->RunMode().PreviewActive);
  EXPECT_TRUE(saver->Package().tables_read);
  EXPECT_EQ(saver->Package().items.size(), 2u);
  saver.reset();

  auto config = Start(scr, {"/c"});
  EXPECT_FALSE(config->EndRequested());
  EXPECT_FALSE(config->RunMode().SaverActive);
  EXPECT_FALSE(config->Package().tables_read);  // the configuration form reads no tables
  EXPECT_EQ(config->Package().strings.Title, "Test Saver");
  config.reset();

  auto preview = Start(scr, {"/p", "not-a-window"});
  EXPECT_TRUE(preview->RunMode().PreviewActive);
  EXPECT_TRUE(preview->RunMode().SaverActive);
  EXPECT_TRUE(preview->Package().strings.Title.empty());  // preview reads no package data
  preview.reset();

  auto password = Start(scr, {"/a", "0"});
  EXPECT_TRUE(password->EndRequested());
  EXPECT_EQ(password->ExitCode(), 0);
}

// The file is named "show.ExE", and the letter case of the extension makes no difference. With
// AllowPresentation set, that name gives presentation mode even under "/c". The loaded trailer's
// exit flags are then forced: mouse and keyboard off, Esc on, whatever the package stored.
TEST_F(StartupTest, PresentationOnlyWhenThePackageAllowsItAndOnlyEscEndsIt) {
  package::PackageDescription d = TwoSlidePackage();
  d.trailer.AllowPresentation = true;
  d.trailer.ExitMouseMove = d.trailer.ExitMouseButton = d.trailer.ExitKeyboard = true;
  d.trailer.ExitESC = false;
  auto shown = Start(testsupport::WriteSaverIn(dir_.path(), "show.ExE", d), {"/c"});
  EXPECT_FALSE(shown->EndRequested());
  EXPECT_TRUE(shown->RunMode().PresentationMode);
  EXPECT_TRUE(shown->RunMode().SaverActive);
  const package::PackageTrailer& t = shown->Package().trailer;
  EXPECT_FALSE(t.ExitMouseMove);
  EXPECT_FALSE(t.ExitMouseButton);
  EXPECT_FALSE(t.ExitKeyboard);
  EXPECT_TRUE(t.ExitESC);
  shown.reset();

  // Without the flag, a presentation start ends at once, with status 0 rather than a failure.
  d.trailer.AllowPresentation = false;
  auto refused = Start(testsupport::WriteSaverIn(dir_.path(), "closed.exe", d), {});
  EXPECT_TRUE(refused->EndRequested());
  EXPECT_EQ(refused->ExitCode(), 0);
}

TEST_F(StartupTest, TheNameStartedUnderPicksTheModeAndThePackageComesFromTheFile) {
  package::PackageDescription d = TwoSlidePackage();
  d.trailer.AllowPresentation = true;
  const QString scr = QString::fromStdString(testsupport::WriteSaverIn(dir_.path(), "Show.scr", d));
  // The package is read from the .scr file while the invoked name is Show.exe, and that name alone
  // turns on presentation mode.
  TSSWindow linked(TSSWindow::StartInfo{
      .package_path = scr, .arguments = {}, .invoked_path = dir_.filePath("Show.exe")});
  EXPECT_FALSE(linked.EndRequested());
  EXPECT_TRUE(linked.RunMode().PresentationMode);
  EXPECT_EQ(linked.Package().items.size(), 2u);

  // Started under its own .scr name with no arguments, the run is neither a presentation nor a
  // saver.
  TSSWindow plain(TSSWindow::StartInfo{.package_path = scr, .arguments = {}, .invoked_path = scr});
  EXPECT_FALSE(plain.RunMode().PresentationMode);
  EXPECT_FALSE(plain.RunMode().SaverActive);  // no argument: the configuration box
}

// Under a screen locker the locker decides when we end: a key that ends "/s" does nothing.
TEST_F(StartupTest, AHackPlaysTheShowAndNeverEndsOnInput) {
  package::PackageDescription d = TwoSlidePackage();
  // Both exit flags are on, so Esc ends the plain "/s" case. The hack cases must stay visible
  // despite them.
  d.trailer.ExitKeyboard = d.trailer.ExitESC = true;
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);
  struct Case {
    QStringList args;
    QString locker_window;
    bool hack;
  };
  // The plain saver, two root-window argument forms, and a locker window id given without
  // arguments. Only the last three are hack starts.
  const Case cases[] = {
      {{"/s"}, {}, false},
      {{"--root"}, {}, true},
      {{"-root", "-install", "-visual", "default"}, {}, true},
      {{}, "0x2a00007", true},
  };
  for (const Case& c : cases) {
    TSSWindow window(TSSWindow::StartInfo{.package_path = QString::fromStdString(scr),
                                          .arguments = c.args,
                                          .xscreensaver_window = c.locker_window});
    const std::string name = c.args.join(' ').toStdString() + " " + c.locker_window.toStdString();
    ASSERT_FALSE(window.EndRequested()) << name;
    EXPECT_TRUE(window.RunMode().SaverActive) << name;
    EXPECT_FALSE(window.RunMode().PreviewActive) << name;
    EXPECT_EQ(window.Package().items.size(), 2u) << name;
    window.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Input reaches the program through its native window, as from the window system.
    ASSERT_NE(window.windowHandle(), nullptr);
    QApplication::sendEvent(window.windowHandle(), &press);
    // Lets any work posted by the key press run before visibility is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.isVisible(), c.hack) << name;
    window.close();
  }
}

TEST_F(StartupTest, DamagedPackageEndsWithFailureStatus) {
  const std::string plain = dir_.filePath("plain.scr").toStdString();
  // A bare copy of the run-time carries no package. Both the saver and the configuration start
  // must end with a nonzero status.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::RuntimePath()),
                          QString::fromStdString(plain)));
  for (QStringList args : {QStringList{"/s"}, QStringList{"/c"}}) {
    auto w = Start(plain, args);
    EXPECT_TRUE(w->EndRequested());
    EXPECT_NE(w->ExitCode(), 0);
  }
}

TEST_F(StartupTest, PackageNeedingFlashFailsCreationWithoutAPlayer) {
  package::PackageDescription d = TwoSlidePackage();
  // The package carries a Flash control, so the show cannot start without a player.
  d.flash_control = std::vector<uint8_t>(100, 0x4D);
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "flash.scr", d);
  testsupport::EnvGuard env;
  // The player directory points at a folder that does not exist, so the "/s" start throws
  // FlashControlNotRegistered from construction.
  env.Set("SLIDESAVER_FLASHPLAYER_DIR", dir_.filePath("no-player").toStdString());
  EXPECT_THROW(Start(scr, {"/s"}), FlashControlNotRegistered);
  // The configuration box does not need the player.
  EXPECT_NO_THROW(Start(scr, {"/c"}));
}

TEST_F(StartupTest, PackageNeedingFlashStartsWhereThePlayerIsInstalled) {
  package::PackageDescription d = TwoSlidePackage();
  d.flash_control = std::vector<uint8_t>(100, 0x4D);
  const std::string scr = testsupport::WriteSaverIn(dir_.path(), "flash.scr", d);
  // This test depends on a player that FlashPlayerDir finds; without one it fails with the hint
  // instead.
  ASSERT_FALSE(platform::FlashPlayerDir().isEmpty())
      << "the build has no Flash player: run scripts/install-deps.sh";
  auto w = Start(scr, {"/s"});
  EXPECT_FALSE(w->EndRequested());
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(StartupTest, StoredSettingsOverrideDefaultsAndAWrongTypeIsADamagedPackage) {
  const std::string scr =
      testsupport::WriteSaverIn(dir_.path(), "show.scr", testing::TwoSlidePackage());
  platform::RegistryKey key;
  ASSERT_TRUE(testsupport::Ok(key.Open(platform::RegistryHive::kCurrentUser,
                                       package::SettingsKeyPath("Test Saver"), true)));
  // A DWORD under the title's key replaces the default Seconds. The value appears both in the
  // settings and in the trailer the show runs on.
  ASSERT_TRUE(testsupport::Ok(key.WriteDword("Seconds", 9)));
  {
    auto w = Start(scr, {"/s"});
    EXPECT_FALSE(w->EndRequested());
    EXPECT_EQ(w->Settings().Seconds, 9);
    EXPECT_EQ(w->Package().trailer.Seconds, 9);
  }
  // The same name is rewritten as a string, a wrong type. "/s" then ends with kExitDamagedPackage.
  ASSERT_TRUE(testsupport::Ok(key.WriteString("Seconds", "9")));
  {
    auto w = Start(scr, {"/s"});
    EXPECT_TRUE(w->EndRequested());
    EXPECT_EQ(w->ExitCode(), kExitDamagedPackage);
  }
  // The configuration box opens over it instead, so the user can mend it there.
  EXPECT_FALSE(Start(scr, {"/c"})->EndRequested());
}

TEST_F(StartupTest, AGarbageLineInTheSettingsFileCostsOnlyThatLine) {
  const std::string scr =
      testsupport::WriteSaverIn(dir_.path(), "show.scr", testing::TwoSlidePackage());
  // The settings file in the test's config folder, in the text form the registry layer reads: a
  // header, one section per key path, and typed values.
  const QString file = dir_.filePath("config/slidesaver/registry");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The garbage line sits between two sections. It is dropped alone: the value before it loads for
  // this saver, and the section after it stays for another title.
  out.write(
      "# slidesaver registry 1\n"
      "[Software\\Velmora\\Test Saver]\n"
      "Seconds=dword:9\n"
      "%%% not a line of ours\n"
      "[Software\\Velmora\\Another Saver]\n"
      "Seconds=dword:21\n");
  out.close();

  auto w = Start(scr, {"/s"});
  EXPECT_FALSE(w->EndRequested());  // no damaged-package message: the show goes on
  EXPECT_EQ(w->Settings().Seconds, 9);
  w.reset();

  platform::RegistryKey other;
  ASSERT_TRUE(testsupport::Ok(other.Open(platform::RegistryHive::kCurrentUser,
                                         package::SettingsKeyPath("Another Saver"), false)));
  // Reading the other title's value back shows the section after the bad line was neither lost nor
  // rewritten when this run closed.
  const base::Result<uint32_t> seconds = other.ReadDword("Seconds");
  ASSERT_TRUE(testsupport::Ok(seconds));
  EXPECT_EQ(seconds.value(), 21u);
}

}  // namespace
}  // namespace app
