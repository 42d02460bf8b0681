/*
 * Drives the configuration box through the ConfigBoxTest fixture: each test sets package_ and
 * settings_, calls Open to build and show a fresh box, works its controls by mouse or keyboard,
 * and checks both what the controls show and what Settings() writes back. Open replaces window_,
 * and the old box goes with it, so a box reference from an earlier Open is not used after the next
 * one. Addresses the box opens go into opened_ instead of being launched, so the link and banner
 * tests inspect that list. Banner tests write a saver file and read it back with UseSaverFile
 * before Open, so the box gets its picture from package bytes.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "ConfigFixture.h"
#include "config/BannerStrip.h"
#include "config/TAboutWindow.h"
#include "support/PictureFiles.h"
#include "support/Wait.h"
#include "trans/Catalogue.h"

namespace config {
namespace {

using testing::ConfigBoxTest;

// Non-current tab pages are hidden in a QTabWidget, so the visibility checks and clicks that
// follow need the page made current first.
void ShowTab(CfgBox& box, QWidget* page) { box.PageControl->setCurrentWidget(page); }

// Builds an effect list in its stored form, one char per effect number in the given order, so {1,
// 3, 120} becomes a three-byte string holding those values.
std::string EffectsOf(std::initializer_list<int> numbers) {
  std::string s;
  for (int n : numbers) s.push_back(static_cast<char>(n));
  return s;
}

TEST_F(ConfigBoxTest, ControlsShowTheSettingsAndWriteThemBackUnchanged) {
  settings_ = testing::SampleSettings();
  CfgBox& box = Open();
  EXPECT_EQ(box.edSeconds->value(), 23);
  EXPECT_TRUE(box.rbMixed->isChecked());
  EXPECT_TRUE(box.rbSizeResizeBig->isChecked());
  EXPECT_TRUE(box.rbPosRandom->isChecked());
  EXPECT_EQ(box.tbEffectSpeed->value(), 7);
  // Row index is the effect number minus one: effect 1 is row 0, effect 3 is row 2 and effect 120
  // is row 119.
  EXPECT_EQ(box.lbEffects->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(box.lbEffects->item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(box.lbEffects->item(119)->checkState(), Qt::Checked);
  EXPECT_EQ(box.lbEffects->item(1)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(box.rbPlayMyOwn->isChecked());
  EXPECT_FALSE(box.cbExitMouseMove->isChecked());
  EXPECT_TRUE(box.cbExitMouseButton->isChecked());

  package::SaverSettings expected = testing::SampleSettings();
  // SampleSettings stores 3, 1, 120; the box reads them as checks on rows 2, 0 and 119 and writes
  // them back by walking the list from the top, so only the order differs.
  expected.EffectList = EffectsOf({1, 3, 120});  // in list order
  EXPECT_EQ(box.Settings(), expected);
}

TEST_F(ConfigBoxTest, EffectListHoldsTheCatalogueAndTheSelectionButtonsCheckEveryItem) {
  settings_.EffectList = EffectsOf({1, 5, 120});
  CfgBox& box = Open();
  ShowTab(box, box.tsEffects);
  // The loop below uses number - 1 as a row, which holds because the catalogue numbers its 120
  // entries from 1.
  ASSERT_EQ(box.lbEffects->count(), 120);
  for (const trans::CatalogueEntry& e : trans::Catalogue()) {
    EXPECT_EQ(box.lbEffects->item(e.number - 1)->text().toStdString(), e.name);
  }
  // With nothing clicked, the selection comes back exactly as stored.
  EXPECT_EQ(box.Settings().EffectList, EffectsOf({1, 5, 120}));

  QTest::mouseClick(box.btnSelectAll, Qt::LeftButton);
  std::string all;
  // Select all yields every number from 1 to 120 in ascending order, matching the list order.
  for (int n = 1; n <= 120; ++n) all.push_back(static_cast<char>(n));
  EXPECT_EQ(box.Settings().EffectList, all);
  QTest::mouseClick(box.btnSelectNone, Qt::LeftButton);
  // Select none writes an empty list.
  EXPECT_EQ(box.Settings().EffectList, "");
}

// A code that names no effect is dropped on the way through the box; the rest of the
// selection is shown and saved as it was.
TEST_F(ConfigBoxTest, AnEffectCodeNamingNoEffectIsDroppedAndTheOthersKept) {
  // Codes 0 and 121 lie outside 1 to 120 and match no row; 9 and 5 map to rows 8 and 4.
  settings_.EffectList = EffectsOf({9, 0, 121, 5});
  CfgBox& box = Open();
  EXPECT_EQ(box.lbEffects->item(4)->checkState(), Qt::Checked);
  EXPECT_EQ(box.lbEffects->item(8)->checkState(), Qt::Checked);
  // The surviving codes come back in list order, 5 before 9, not in their stored order.
  EXPECT_EQ(box.Settings().EffectList, EffectsOf({5, 9}));
}

TEST_F(ConfigBoxTest, StretchCodesCheckTheirButtonsAndComeBackTheSame) {
  // Each case pairs a stored Stretch code with the size button it checks, the position button if
  // any, whether the position controls are enabled, and the code Settings() writes back.
  const struct {
    int code;
    const char* size;
    const char* position;  // nullptr: the design-time centre stays
    bool position_enabled;
    int written;
  } cases[] = {
      {0, "rbSizeResize", nullptr, false, 0},
      {1, "rbSizeStretch", nullptr, false, 1},
      {2, "rbSizeNone", "rbPosCenter", true, 2},
      {3, "rbSizeNone", "rbPosRandom", true, 3},
      {4, "rbSizeResizeBig", "rbPosCenter", true, 4},
      {5, "rbSizeResizeBig", "rbPosRandom", true, 5},
      {9, "rbSizeResize", nullptr, false, 0},  // unknown: the design-time buttons
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    settings_.Stretch = c.code;
    CfgBox& box = Open();
    // Buttons are found by object name, so the names in the table must match the controls' object
    // names.
    EXPECT_TRUE(box.findChild<QRadioButton*>(c.size)->isChecked());
    if (c.position) {
      EXPECT_TRUE(box.findChild<QRadioButton*>(c.position)->isChecked());
    }
    EXPECT_EQ(box.gbPosition->isEnabled(), c.position_enabled);
    EXPECT_EQ(box.rbPosRandom->isEnabled(), c.position_enabled);
    // Per the table, 2 and 3 mean no resizing with centre or random and 4 and 5 mean resize only
    // if too big with centre or random; 0 and 1 ignore position, and unknown 9 comes back as 0.
    EXPECT_EQ(box.Settings().Stretch, c.written);
  }
}

TEST_F(ConfigBoxTest, PositionGroupFollowsTheSizeChoiceAndKeepsItsButton) {
  CfgBox& box = Open();
  ShowTab(box, box.tsPosition);
  EXPECT_FALSE(box.gbPosition->isEnabled());

  Click(box.rbSizeNone);
  EXPECT_TRUE(box.gbPosition->isEnabled());
  Click(box.rbPosRandom);
  // No resizing with a random position is code 3.
  EXPECT_EQ(box.Settings().Stretch, 3);

  Click(box.rbSizeResize);
  EXPECT_FALSE(box.gbPosition->isEnabled());
  // Disabling the group leaves random checked, so picking a size that uses position again brings
  // random back; that is why the next step gives 5, not 4.
  EXPECT_TRUE(box.rbPosRandom->isChecked());
  EXPECT_EQ(box.Settings().Stretch, 0);  // not 1: the position counts only where it applies

  Click(box.rbSizeResizeBig);
  EXPECT_TRUE(box.gbPosition->isEnabled());
  EXPECT_EQ(box.Settings().Stretch, 5);
  Click(box.rbSizeStretch);
  EXPECT_EQ(box.Settings().Stretch, 1);
}

TEST_F(ConfigBoxTest, OrderButtonsSetTheOrder) {
  CfgBox& box = Open();
  ShowTab(box, box.tsGeneral);
  // Random maps to 1, mixed to 2 and sequential to 0.
  for (auto [button, order] :
       {std::pair{box.rbRandom, 1}, {box.rbMixed, 2}, {box.rbSequential, 0}}) {
    Click(button);
    EXPECT_EQ(box.Settings().DisplayOrder, order);
  }
}

TEST_F(ConfigBoxTest, TheLastExitConditionCannotBeUnchecked) {
  CfgBox& box = Open();
  ShowTab(box, box.tsBehavior);
  // The fixture starts with all four exit conditions on; these three clicks leave the mouse button
  // as the only one.
  Click(box.cbExitMouseMove);
  Click(box.cbExitKeyboard);
  Click(box.cbExitEscape);
  EXPECT_TRUE(box.cbExitMouseButton->isChecked());
  Click(box.cbExitMouseButton);  // the last one: refused
  EXPECT_TRUE(box.cbExitMouseButton->isChecked());
  // The keyboard is refused the same way.
  box.cbExitMouseButton->setFocus();
  // Space toggles a focused check box, so this checks the keyboard path separately from the mouse.
  QTest::keyClick(box.cbExitMouseButton, Qt::Key_Space);
  EXPECT_TRUE(box.cbExitMouseButton->isChecked());

  const package::SaverSettings s = box.Settings();
  EXPECT_FALSE(s.ExitMouseMove);
  EXPECT_TRUE(s.ExitMouseButton);
  EXPECT_FALSE(s.ExitKeyboard);
  EXPECT_FALSE(s.ExitESC);
}

TEST_F(ConfigBoxTest, StoredExitSettingsAllOffLeaveTheLastOneSet) {
  settings_.ExitMouseMove = settings_.ExitMouseButton = settings_.ExitKeyboard = settings_.ExitESC =
      false;
  CfgBox& box = Open();
  EXPECT_FALSE(box.cbExitMouseMove->isChecked());
  EXPECT_FALSE(box.cbExitMouseButton->isChecked());
  EXPECT_FALSE(box.cbExitKeyboard->isChecked());
  // With all four stored off, the box checks Esc alone, so at least one exit condition stays on.
  EXPECT_TRUE(box.cbExitEscape->isChecked());
}

TEST_F(ConfigBoxTest, ControlsLimitOutOfRangeValuesAndWriteTheLimitedOnes) {
  settings_.Seconds = 90;
  settings_.EffectSpeed = 0;
  CfgBox& box = Open();
  // 90 is above the seconds control's limit of 60 and 0 below the speed control's limit of 1;
  // Settings() reports the limited values, not the stored ones.
  EXPECT_EQ(box.Settings().Seconds, 60);
  EXPECT_EQ(box.Settings().EffectSpeed, 1);

  ShowTab(box, box.tsGeneral);
  box.edSeconds->setFocus();
  // Ctrl+A selects the spin box text, so the typed digits replace it instead of being added to it.
  QTest::keyClick(box.edSeconds, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box.edSeconds, "17");
  EXPECT_EQ(box.Settings().Seconds, 17);
}

TEST_F(ConfigBoxTest, PlaylistGroupFollowsThePackage) {
  // Each case sets whether custom playlists are allowed and how many melodies the package has,
  // then gives the expected visibility, enabled state, checked choice and group height.
  const struct {
    bool allow_custom;
    int melodies;
    bool choice_shown;
    bool built_in_enabled;
    bool own_checked;
    bool shuffle_shown;
    int group_height;
  } cases[] = {
      {true, 3, true, true, false, true, 159},  {true, 0, true, false, true, true, 159},
      {false, 3, false, true, false, true, 95}, {false, 1, false, true, false, false, 111},
      {true, 1, true, true, false, true, 159},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.allow_custom << " " << c.melodies);
    package_.trailer.AllowCustomPlaylist = c.allow_custom;
    package_.trailer.MelodyCount = c.melodies;
    CfgBox& box = Open();
    ShowTab(box, box.tsSound);
    EXPECT_EQ(box.rbPlayMyOwn->isVisible(), c.choice_shown);
    EXPECT_EQ(box.rbPlayBuiltIn->isVisible(), c.choice_shown);
    EXPECT_EQ(box.btnPlaylistEditor->isVisible(), c.choice_shown);
    EXPECT_EQ(box.rbPlayBuiltIn->isEnabled(), c.built_in_enabled);
    EXPECT_EQ(box.rbPlayMyOwn->isChecked(), c.own_checked);
    EXPECT_EQ(box.cbShuffle->isVisible(), c.shuffle_shown);
    // Heights per the table: 159 with the choice buttons, 95 without them, and 111 without them
    // when shuffle is hidden too, which happens only with no custom playlist and a single melody.
    EXPECT_EQ(box.gbPlaylist->height(), c.group_height);
    // The check boxes keep their distance from the group's bottom edge.
    EXPECT_EQ(box.gbPlaylist->height() - box.cbLoop->y(), 159 - 84);
    // 159 - 84 = 75 is the loop box's distance from the bottom of the full-height group; the same
    // 75 must hold at every height, so the loop box moves with the bottom edge.
    EXPECT_TRUE(box.cbLoop->isVisible());
  }
}

TEST_F(ConfigBoxTest, WithoutMelodiesTheBuiltInPlaylistCannotBeChosen) {
  package_.trailer.MelodyCount = 0;
  CfgBox& box = Open();
  ShowTab(box, box.tsSound);
  // The built-in button is disabled with zero melodies, so the click changes nothing and the own
  // playlist is written as UseCustomPlaylist.
  Click(box.rbPlayBuiltIn);
  EXPECT_TRUE(box.rbPlayMyOwn->isChecked());
  EXPECT_TRUE(box.Settings().UseCustomPlaylist);
}

TEST_F(ConfigBoxTest, PlaylistEditorButtonOpensTheEditorPassedIn) {
  CfgBox& without = Open();
  // Without an editor callback the button is disabled.
  EXPECT_FALSE(without.btnPlaylistEditor->isEnabled());

  QWidget* parent_seen = nullptr;
  // The first argument is the monitor count; the lambda records the parent the box hands to the
  // editor.
  CfgBox& box = Open(1, [&](QWidget* parent) { parent_seen = parent; });
  ShowTab(box, box.tsSound);
  ASSERT_TRUE(box.btnPlaylistEditor->isEnabled());
  QTest::mouseClick(box.btnPlaylistEditor, Qt::LeftButton);
  // The editor gets the top-level window holding the box as its parent, not the box itself.
  EXPECT_EQ(parent_seen, window_.get());
}

TEST_F(ConfigBoxTest, PackageFlagsHideTabsAndButtons) {
  package_.trailer.HidePositionTab = true;
  package_.trailer.HideSoundTab = true;
  // One monitor, with both hide flags set on package_.
  CfgBox& box = Open(1);
  EXPECT_TRUE(box.PageControl->isTabVisible(box.PageControl->indexOf(box.tsGeneral)));
  EXPECT_FALSE(box.PageControl->isTabVisible(box.PageControl->indexOf(box.tsPosition)));
  EXPECT_TRUE(box.PageControl->isTabVisible(box.PageControl->indexOf(box.tsEffects)));
  EXPECT_FALSE(box.PageControl->isTabVisible(box.PageControl->indexOf(box.tsSound)));
  EXPECT_TRUE(box.PageControl->isTabVisible(box.PageControl->indexOf(box.tsBehavior)));
  // The fixture package sets no website address, and the button stays hidden; the second box below
  // shows it once an address is set.
  EXPECT_FALSE(box.btnWebsite->isVisible());
  ShowTab(box, box.tsBehavior);
  // With one monitor the dual monitor group is hidden; the second box, opened with two, shows it.
  EXPECT_FALSE(box.gbDualMonitor->isVisible());

  // package_ keeps both hide flags; only the address and the monitor count change for the second
  // box.
  package_.strings.WebsiteUrl = "example.org";
  CfgBox& two = Open(2);
  ShowTab(two, two.tsBehavior);
  EXPECT_TRUE(two.btnWebsite->isVisible());
  EXPECT_TRUE(two.gbDualMonitor->isVisible());
}

TEST_F(ConfigBoxTest, PanelIs297HighWithoutBannerAnd366WithIt) {
  CfgBox& plain = Open();
  // The banner adds 366 - 297 = 69 pixels of height, which is also the controls panel's y below, 9
  // more than the 60-pixel picture.
  EXPECT_EQ(plain.size(), QSize(513, 297));
  EXPECT_FALSE(plain.Banner()->isVisible());
  EXPECT_EQ(plain.btnClose->geometry(), QRect(418, 263, 83, 25));
  EXPECT_EQ(plain.PageControl->geometry(), QRect(10, 7, 399, 281));

  package::PackageDescription d;
  d.strings.Title = "Banner Saver";
  d.strings.ConfigBannerLink = "https://example.org/banner";
  // The 468 x 60 dark green bitmap is written into a saver file and read back, so the box decodes
  // it from package bytes.
  d.config_banner = testing::PictureBytes(468, 60, Qt::darkGreen, "BMP");
  UseSaverFile(d);
  CfgBox& banner = Open();
  EXPECT_EQ(banner.size(), QSize(513, 366));
  EXPECT_TRUE(banner.Banner()->isVisible());
  EXPECT_EQ(banner.ConfigControlsPanel->y(), 69);
  const QPixmap picture = banner.Banner()->Image()->pixmap();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(468, 60));
  // Sampling one pixel shows the colour decoded, not just that the size matches.
  EXPECT_EQ(picture.toImage().pixelColor(10, 10), QColor(Qt::darkGreen));
  EXPECT_EQ(banner.Banner()->Image()->cursor().shape(), Qt::PointingHandCursor);

  // A click on the picture hands ConfigBannerLink to the opener as it stands.
  QTest::mouseClick(banner.Banner()->Image(), Qt::LeftButton);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "https://example.org/banner");
}

TEST_F(ConfigBoxTest, DamagedBannerLeavesTheStripEmptyAndAClickWithoutLinkOpensNothing) {
  package::PackageDescription d;
  d.strings.Title = "Banner Saver";
  d.config_banner = std::vector<uint8_t>(300, 0x5A);  // no picture format
  UseSaverFile(d);
  CfgBox& box = Open();
  // Data that decodes to no picture still takes the banner's height and shows the strip; only the
  // picture stays null.
  EXPECT_EQ(box.size(), QSize(513, 366));
  EXPECT_TRUE(box.Banner()->isVisible());
  EXPECT_TRUE(box.Banner()->Image()->pixmap().isNull());
  // No ConfigBannerLink is set here, so the click records nothing.
  QTest::mouseClick(box.Banner()->Image(), Qt::LeftButton);
  EXPECT_TRUE(opened_.empty());
}

// A banner whose file ends early, as the first 600 bytes of a 470 x 62 bitmap, leaves the
// strip empty in any format, never filled with memory the file did not give.
TEST_F(ConfigBoxTest, BannerCutShortLeavesTheStripEmpty) {
  const QImage pattern = testsupport::TestPattern(470, 62);
  // Each entry is the pattern encoded in one format; the whole file must decode to the pattern's
  // size first, so each null result below comes only from cutting the bytes short.
  for (const testsupport::PictureFile& picture : testsupport::PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    ASSERT_FALSE(picture.bytes.isEmpty()) << "no encoder";
    package::PackageDescription d;
    d.strings.Title = "Banner Saver";
    d.config_banner.assign(picture.bytes.begin(), picture.bytes.end());
    UseSaverFile(d);
    // LoadBannerImage reads straight from package_, so decoding is checked without opening a box.
    EXPECT_EQ(config::LoadBannerImage(package_).size(), pattern.size());
    // Each cut keeps only a prefix of the encoded bytes, and every prefix must give a null image.
    for (const qsizetype cut : testsupport::CutPoints(picture.bytes)) {
      SCOPED_TRACE(cut);
      d.config_banner.assign(picture.bytes.begin(), picture.bytes.begin() + cut);
      UseSaverFile(d);
      EXPECT_TRUE(config::LoadBannerImage(package_).isNull());
    }
  }
  // The issue's own case through the box: the strip stays empty.
  const QByteArray bitmap = testsupport::Encode(pattern, "bmp");
  package::PackageDescription d;
  d.strings.Title = "Banner Saver";
  d.config_banner.assign(bitmap.begin(), bitmap.begin() + 600);
  UseSaverFile(d);
  CfgBox& box = Open();
  EXPECT_TRUE(box.Banner()->isVisible());
  EXPECT_TRUE(box.Banner()->Image()->pixmap().isNull());
}

TEST_F(ConfigBoxTest, WebsiteButtonAddsTheSchemeOnceAndTheAboutWindowFollows) {
  package_.strings.WebsiteUrl = "WWW.Example.ORG/Page";
  package_.strings.AboutText = "Made with care";
  CfgBox& box = Open();
  TAboutWindow* about = box.AboutWindow();
  about->show();
  EXPECT_TRUE(about->LinkLabel()->text().contains("WWW.Example.ORG/Page"));
  EXPECT_FALSE(about->LinkLabel()->text().contains("http://"));
  about->hide();

  QTest::mouseClick(box.btnWebsite, Qt::LeftButton);
  // Two clicks open the same address, so the second click does not put the scheme in front again.
  QTest::mouseClick(box.btnWebsite, Qt::LeftButton);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0], "http://WWW.Example.ORG/Page");
  EXPECT_EQ(opened_[1], "http://WWW.Example.ORG/Page");
  // After the click the box holds the address with its scheme, and the About link below shows and
  // opens that form.
  EXPECT_EQ(box.WebsiteUrl(), "http://WWW.Example.ORG/Page");

  about->show();
  EXPECT_TRUE(about->LinkLabel()->text().contains("http://WWW.Example.ORG/Page"));
  // LinkClick opens the address the link now holds, the one with the scheme.
  about->LinkClick();
  EXPECT_EQ(opened_.back(), "http://WWW.Example.ORG/Page");
}

TEST_F(ConfigBoxTest, AboutButtonShowsTheAboutWindowModally) {
  CfgBox& box = Open();
  bool was_modal = false;
  // The zero-delay timer fires inside the modal loop the About click starts; it records which
  // window is modal and closes it with Esc so the click can return.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    was_modal = modal == box.AboutWindow();
    // With no modal widget there is nothing to close and was_modal stays false.
    if (!modal) return;
    QApplication::setActiveWindow(modal);
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  QTest::mouseClick(box.btnAbout, Qt::LeftButton);
  EXPECT_TRUE(was_modal);
  EXPECT_FALSE(box.AboutWindow()->isVisible());
}

TEST_F(ConfigBoxTest, EscapeAndEnterCloseTheWindowButEnterPressesAFocusedButton) {
  CfgBox& box = Open();
  box.edSeconds->setFocus();
  // Esc in the spin box closes the host window.
  QTest::keyClick(box.edSeconds, Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());

  CfgBox& again = Open();
  ShowTab(again, again.tsEffects);
  again.btnSelectAll->setFocus();
  // Return on a focused push button presses it instead of closing: the window stays open and all
  // 120 effects get selected.
  QTest::keyClick(again.btnSelectAll, Qt::Key_Return);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(again.Settings().EffectList.size(), 120u);
  // On a focused check box, Return closes the window instead.
  again.cbDesktop->setFocus();
  ShowTab(again, again.tsGeneral);
  QTest::keyClick(again.cbDesktop, Qt::Key_Return);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(ConfigBoxTest, CaptionsPassThroughTheTranslationTable) {
  package::LoadTranslation(
      "Screen Saver\r\nAbout=Info\r\nClose=Ende\r\nSeconds=x\r\n"
      "&Resize to fit screen=&Anpassen\r\nGeneral=Allgemein",
      package::kTranslationSection);
  CfgBox& box = Open();
  box.RenameFormControls();
  // Per the table loaded above, About becomes Info and takes the trailing "...", and &Resize to
  // fit screen becomes &Anpassen with " *" added after the translated text.
  EXPECT_EQ(box.btnAbout->text(), "Info...");
  EXPECT_EQ(box.btnClose->text(), "Ende");
  // Captions with no entry in the table keep their English text.
  EXPECT_EQ(box.btnWebsite->text(), "Website...");
  EXPECT_EQ(box.rbSizeResize->text(), "&Anpassen *");
  EXPECT_EQ(box.rbSizeResizeBig->text(), "Resize &only if too big to fit screen *");
  // Both "General" captions follow the table.
  EXPECT_EQ(box.PageControl->tabText(0), "Allgemein");
  EXPECT_EQ(box.GroupBox10->title(), "Allgemein");
  // The label's "seconds" stays as it was despite the Seconds=x entry.
  EXPECT_EQ(box.Label13->text(), "seconds");
  // The About window's title and Close button follow the same table.
  EXPECT_EQ(box.AboutWindow()->windowTitle(), "Info");
  EXPECT_EQ(box.AboutWindow()->CloseButton()->text(), "Ende");
}

TEST_F(ConfigBoxTest, ControlsCarryTheirAccessKeysAndNames) {
  CfgBox& box = Open();
  EXPECT_EQ(box.Label12->text(), "&Display each image for");
  // The label's buddy is the spin box, so its &D access key moves the focus to the seconds field.
  EXPECT_EQ(box.Label12->buddy(), box.edSeconds);
  EXPECT_EQ(box.cbExitEscape->text(), "&ESC Button");
  EXPECT_EQ(box.lbEffects->accessibleName(), "Selection");
  EXPECT_EQ(box.tbEffectSpeed->accessibleName(), "Speed");
  // Alt+R on the Position tab chooses "&Resize to fit screen *".
  settings_.Stretch = 2;
  CfgBox& pos = Open();
  ShowTab(pos, pos.tsPosition);
  pos.rbSizeNone->setFocus();
  // The key goes to the window, not the button, since access keys work in the active window only.
  QTest::keyClick(window_.get(), Qt::Key_R, Qt::AltModifier);
  // An access key presses its button the way a click does, a moment later.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return pos.rbSizeResize->isChecked(); }, 2000));
  // Choosing resize-to-fit through the access key disables the position group as a click does.
  EXPECT_FALSE(pos.gbPosition->isEnabled());
}

}  // namespace
}  // namespace config
