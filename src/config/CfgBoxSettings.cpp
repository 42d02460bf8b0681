// The configuration box's settings: controls from values, values from controls, and the
// rules that keep them consistent.
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "config/BannerStrip.h"
#include "config/CfgBox.h"
#include "config/EffectPreview.h"
#include "config/TAboutWindow.h"
#include "config/WebAddress.h"
#include "package/EffectSelection.h"
#include "package/PackageText.h"
#include "package/StretchCode.h"
#include "platform/Process.h"

namespace config {
namespace {

// The playlist group's heights: 159 as built, 95 with the built-in or own choice hidden, 111 with
// Shuffle and Play-one-random hidden instead.
constexpr int kPlaylistDesignHeight = 159;
constexpr int kPlaylistWithoutChoiceHeight = 95;
constexpr int kPlaylistRepeatOnlyHeight = 111;
constexpr int kHeightTrim = 15;  // the design's panel is taller than its controls need

}  // namespace

// setup_ is assigned first because LoadControls and AdjustSoundTab read the package from it.
void CfgBox::Activate(CfgBoxSetup setup) {
  setup_ = std::move(setup);
  const package::PackageTrailer& t = setup_.package.trailer;
  LoadControls(setup_.settings);
  // A second Activate replaces the earlier About window instead of keeping both.
  delete about_;
  // The About window's links go through OpenAddress, so the setup's own opener applies to them
  // too.
  about_ = new TAboutWindow(
      setup_.package.strings, [this](const QString& a) { OpenAddress(a); }, this);

  const bool has_banner = t.ConfigBannerSize > 0;
  // 381 - 15 = 366 with the banner; without it, 366 - 69 = 297, the controls panel's own height.
  int height = kDesignHeight - kHeightTrim;
  if (has_banner) {
    banner_->SetPicture(LoadBannerImage(setup_.package));
    banner_->SetLinked(!setup_.package.strings.ConfigBannerLink.empty());
    banner_->show();
    ConfigControlsPanel->move(0, kBannerHeight);
  } else {
    height -= kBannerHeight;
    ConfigControlsPanel->move(0, 0);
  }
  ConfigControlsPanel->resize(kWidth, kControlsHeight);
  resize(kWidth, height);
  ConfigControlsPanel->show();

  preview_->Start();
  // Runs after LoadControls because, with no melodies, it forces "my own playlist" over the saved
  // choice.
  AdjustSoundTab();
  btnPlaylistEditor->setEnabled(static_cast<bool>(setup_.open_playlist_editor));
  activated_ = true;
}

void CfgBox::StopPreview() {
  if (preview_) preview_->Stop();
}

void CfgBox::LoadControls(const package::SaverSettings& s) {
  const package::PackageTrailer& t = setup_.package.trailer;
  edSeconds->setValue(s.Seconds);

  // The tag is set directly because setChecked emits no clicked signal, so rbSequentialClick does
  // not run here.
  order_tag_ = s.DisplayOrder;
  (s.DisplayOrder == 1 ? rbRandom : s.DisplayOrder == 2 ? rbMixed : rbSequential)->setChecked(true);
  cbDesktop->setChecked(s.DesktopStart);

  // The size and position parts of the code; any other code leaves the buttons as they are.
  const package::StretchParts stretch = package::SplitStretch(s.Stretch);
  // SizeButton returns null for any code other than 0, 1, 2 or 4, and the button already checked
  // stays checked.
  if (QRadioButton* size = SizeButton(stretch.size)) size->setChecked(true);
  if (stretch.position >= 0) (stretch.position == 1 ? rbPosRandom : rbPosCenter)->setChecked(true);
  // The handlers are called by hand for the same reason: they set size_tag_ and position_tag_ and
  // enable or disable the position group.
  rbSizeResizeClick();
  rbPosCenterClick();

  tbEffectSpeed->setValue(s.EffectSpeed);
  StringToEffects(s.EffectList);

  cbLoop->setChecked(s.Loop);
  cbShuffle->setChecked(s.ShuffleMelody);
  cbMute->setChecked(s.Mute);
  cbPlayOneRandom->setChecked(s.PlayOneRandom);
  // Each box is set, then checked against the rule. If the settings turn all four off, the last
  // one, the Escape box, is turned back on.
  SetExitBox(cbExitMouseMove, s.ExitMouseMove);
  SetExitBox(cbExitMouseButton, s.ExitMouseButton);
  SetExitBox(cbExitKeyboard, s.ExitKeyboard);
  SetExitBox(cbExitEscape, s.ExitESC);
  cbDisableDualMonitor->setChecked(s.DisableTwoMonitors);
  // A false value leaves the button as it is; it does not re-check the built-in playlist.
  if (s.UseCustomPlaylist) rbPlayMyOwn->setChecked(true);

  gbDualMonitor->setVisible(setup_.monitor_count > 1);
  btnWebsite->setVisible(!setup_.package.strings.WebsiteUrl.empty());

  // The hide flags and the pages pair by index. indexOf finds each page's tab wherever it sits.
  const bool hidden[] = {t.HideGeneralTab, t.HidePositionTab, t.HideEffectsTab, t.HideSoundTab,
                         t.HideBehaviorTab};
  QWidget* pages[] = {tsGeneral, tsPosition, tsEffects, tsSound, tsBehavior};
  for (int i = 0; i < 5; ++i)
    PageControl->setTabVisible(PageControl->indexOf(pages[i]), !hidden[i]);
}

// The rules can combine. With one melody and no custom playlist, the group first goes to 95 (a
// shift of 64), then to 111 (a shift of -16), so the rows move up 48 in all.
void CfgBox::AdjustSoundTab() {
  const package::PackageTrailer& t = setup_.package.trailer;
  if (!t.AllowCustomPlaylist) {
    rbPlayMyOwn->hide();
    rbPlayBuiltIn->hide();
    btnPlaylistEditor->hide();
    SetPlaylistGroupHeight(kPlaylistWithoutChoiceHeight);
  }
  // With no built-in melodies, only the user's own playlist can play.
  if (t.MelodyCount == 0) {
    rbPlayMyOwn->setChecked(true);
    rbPlayBuiltIn->setEnabled(false);
  }
  if (t.MelodyCount == 1 && !t.AllowCustomPlaylist) {
    cbShuffle->hide();
    cbPlayOneRandom->hide();
    SetPlaylistGroupHeight(kPlaylistRepeatOnlyHeight);
  }
}

void CfgBox::SetPlaylistGroupHeight(int height) {
  // The check boxes keep their distance from the group's bottom edge, so they move up into
  // the room the playlist choice leaves.
  const int shift = gbPlaylist->height() - height;
  gbPlaylist->resize(gbPlaylist->width(), height);
  for (QCheckBox* cb : {cbLoop, cbShuffle, cbPlayOneRandom}) cb->move(cb->x(), cb->y() - shift);
}

package::SaverSettings CfgBox::Settings() const {
  package::SaverSettings s;
  s.Seconds = edSeconds->value();
  // Size and position come from the tags the click handlers keep, not from reading the buttons
  // again.
  s.Stretch = package::CombineStretch(size_tag_, position_tag_);
  s.DisplayOrder = order_tag_;
  s.DesktopStart = cbDesktop->isChecked();
  s.Loop = cbLoop->isChecked();
  s.Mute = cbMute->isChecked();
  s.ShuffleMelody = cbShuffle->isChecked();
  s.EffectList = EffectsToString();
  s.EffectSpeed = tbEffectSpeed->value();
  s.PlayOneRandom = cbPlayOneRandom->isChecked();
  s.ExitMouseMove = cbExitMouseMove->isChecked();
  s.ExitMouseButton = cbExitMouseButton->isChecked();
  s.ExitKeyboard = cbExitKeyboard->isChecked();
  s.ExitESC = cbExitEscape->isChecked();
  s.UseCustomPlaylist = rbPlayMyOwn->isChecked();
  s.DisableTwoMonitors = cbDisableDualMonitor->isChecked();
  return s;
}

std::string CfgBox::EffectsToString() const {
  // One flag per list row, in row order, matching the catalogue.
  std::vector<bool> checked(static_cast<size_t>(lbEffects->count()));
  for (int i = 0; i < lbEffects->count(); ++i)
    checked[i] = lbEffects->item(i)->checkState() == Qt::Checked;
  return package::EffectsToString(checked);
}

void CfgBox::StringToEffects(const std::string& text) {
  // The settings reader refuses codes outside the list; a stray one checks nothing here.
  std::vector<bool> checked(static_cast<size_t>(lbEffects->count()));
  (void)package::StringToEffects(text, &checked);
  // Rows whose flag is false are unchecked, so a string with no valid codes clears the whole list.
  for (int i = 0; i < lbEffects->count(); ++i)
    lbEffects->item(i)->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
}

QRadioButton* CfgBox::SizeButton(int size) const {
  switch (size) {
    case 0:
      return rbSizeResize;
    case 1:
      return rbSizeStretch;
    case 2:
      return rbSizeNone;
    case 4:
      return rbSizeResizeBig;
    default:
      return nullptr;
  }
}

int CfgBox::SelectedEffect() const {
  const QList<QListWidgetItem*> selected = lbEffects->selectedItems();
  // The number is one-based; 0 means nothing is selected.
  return selected.isEmpty() ? 0 : lbEffects->row(selected.first()) + 1;
}

void CfgBox::rbSizeResizeClick() {
  // Only "do not change size" and "resize only if too big" leave room to choose a position.
  const bool positioned = rbSizeNone->isChecked() || rbSizeResizeBig->isChecked();
  gbPosition->setEnabled(positioned);
  rbPosCenter->setEnabled(positioned);
  rbPosRandom->setEnabled(positioned);
  // The buttons are exclusive, so at most one of these assignments applies.
  if (rbSizeResize->isChecked()) size_tag_ = 0;
  if (rbSizeStretch->isChecked()) size_tag_ = 1;
  if (rbSizeNone->isChecked()) size_tag_ = 2;
  if (rbSizeResizeBig->isChecked()) size_tag_ = 4;
}

void CfgBox::rbPosCenterClick() {
  if (rbPosCenter->isChecked()) position_tag_ = 0;
  if (rbPosRandom->isChecked()) position_tag_ = 1;
}

void CfgBox::rbSequentialClick() {
  if (rbSequential->isChecked()) order_tag_ = 0;
  if (rbRandom->isChecked()) order_tag_ = 1;
  if (rbMixed->isChecked()) order_tag_ = 2;
}

// Returns as soon as any box is on. Only when all four are off does the box just cleared turn back
// on.
void CfgBox::cbExitKeyboardClick(QCheckBox* sender) {
  // At least one way to end the saver always stays on.
  for (QCheckBox* cb : {cbExitMouseMove, cbExitMouseButton, cbExitKeyboard, cbExitEscape}) {
    if (cb->isChecked()) return;
  }
  sender->setChecked(true);
}

void CfgBox::SetExitBox(QCheckBox* box, bool checked) {
  box->setChecked(checked);
  cbExitKeyboardClick(box);
}

void CfgBox::btnSelectAllClick() {
  for (int i = 0; i < lbEffects->count(); ++i) lbEffects->item(i)->setCheckState(Qt::Checked);
}

void CfgBox::btnSelectNoneClick() {
  for (int i = 0; i < lbEffects->count(); ++i) lbEffects->item(i)->setCheckState(Qt::Unchecked);
}

void CfgBox::btnAboutClick() {
  // Opens the About window modally; it shows nothing before Activate has created it.
  if (about_) about_->exec();
}

void CfgBox::btnWebsiteClick() {
  // The address with its scheme is written back into setup_, so WebsiteUrl() and later clicks see
  // the updated form.
  std::string& url = setup_.package.strings.WebsiteUrl;
  url = WithWebScheme(url);
  OpenAddress(package::PackageText(url));
}

void CfgBox::btnPlaylistEditorClick() {
  // The editor opens over the top-level window, not over this panel.
  if (setup_.open_playlist_editor) setup_.open_playlist_editor(window());
}

void CfgBox::imgBannerClick() {
  if (!setup_.package.strings.ConfigBannerLink.empty()) {
    OpenAddress(package::PackageText(setup_.package.strings.ConfigBannerLink));
  }
}

// Closes the window that holds the panel, not just the panel.
void CfgBox::btnCloseClick() { window()->close(); }

// The setup's opener is used when one is given, otherwise the platform's; either way the result is
// ignored.
void CfgBox::OpenAddress(const QString& address) {
  if (setup_.open_address) {
    setup_.open_address(address);
  } else {
    platform::OpenAddress(address, false);
  }
}

}  // namespace config
