// The configuration box's captions: each passes through the run's translation table.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "config/CfgBox.h"
#include "package/Translation.h"

namespace config {
namespace {

// Pages are plain QWidgets, so the tab lookup comes first; a control found among the tabs gets its
// tab text. Then come buttons of every kind, group titles and labels. A control of any other type
// keeps its caption.
void SetCaption(QTabWidget* tabs, QWidget* control, const QString& text) {
  if (const int page = tabs->indexOf(control); page >= 0) {
    tabs->setTabText(page, text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  }
}

// Check boxes and radio buttons reach to their group's right edge, so that a longer
// translation is not cut off while a short one keeps the whole row clickable.
void FitRowToGroup(QWidget* w) {
  // The right edge is 8 pixels inside the parent. Example: a 375-wide group and a button at x = 12
  // give a width of at least 375 - 8 - 12 = 355.
  const int right = w->parentWidget()->width() - 8;
  // A translation longer than the room keeps its full hinted width.
  w->resize(std::max(w->sizeHint().width(), right - w->x()), w->sizeHint().height());
}

}  // namespace

// Each entry pairs a control with its untranslated caption and a suffix. The table must be built
// after the controls exist, because it copies their pointers.
void CfgBox::BuildCaptionTable() {
  captions_ = {
      {btnAbout, "About", "..."},
      {btnClose, "Close", ""},
      {btnWebsite, "Website", "..."},
      {Label12, "&Display each image for", ""},
      {Label13, "seconds", ""},
      {rbMixed, "&Shuffle", ""},
      {rbRandom, "&Random", ""},
      {rbSequential, "&Sequential", ""},
      {cbDesktop, "S&tart image painting on Desktop", ""},
      {GroupBox3, "Image Duration", ""},
      {gbOrder, "Item Order", ""},
      {GroupBox2, "Startup", ""},
      {tsGeneral, "General", ""},
      {tsPosition, "Position", ""},
      {gbPosition, "Item Position", ""},
      {rbPosCenter, "&Center", ""},
      {rbPosRandom, "R&andom position", ""},
      {gbSize, "Item Size", ""},
      {Label37, "* Maintains aspect ratio", ""},
      {rbSizeNone, "&Do not change size", ""},
      {rbSizeResize, "&Resize to fit screen", " *"},
      {rbSizeResizeBig, "Resize &only if too big to fit screen", " *"},
      {rbSizeStretch, "&Stretch to fit screen", ""},
      {tsEffects, "Effects", ""},
      {GroupBox9, "Selection", ""},
      {btnSelectAll, "Select All", ""},
      {btnSelectNone, "Select None", ""},
      {GroupBox6, "Speed", ""},
      {Label16, "Smooth", ""},
      {Label26, "Fast", ""},
      {tsSound, "Sound", ""},
      {GroupBox10, "General", ""},
      {cbMute, "&Mute sounds", ""},
      {gbPlaylist, "Music Playlist", ""},
      {btnPlaylistEditor, "Edit My Playlist...", ""},
      {cbLoop, "&Repeat playlist", ""},
      {cbPlayOneRandom, "S&elect and play just one random playlist item", ""},
      {cbShuffle, "&Shuffle playlist item order", ""},
      {rbPlayBuiltIn, "&Use built-in playlist", ""},
      {rbPlayMyOwn, "Us&e my own playlist", ""},
      {tsBehavior, "Behavior", ""},
      {GroupBox12, "Exit Conditions", ""},
      {cbExitEscape, "&ESC Button", ""},
      {cbExitKeyboard, "&Keyboard Button", ""},
      {cbExitMouseButton, "Mouse &Button Click", ""},
      {cbExitMouseMove, "&Mouse Move", ""},
      {cbDisableDualMonitor, "&Disable Dual Monitor Support", ""},
  };
}

// Can run again after the table changes: every caption is set anew and the rows are laid out
// again.
void CfgBox::RenameFormControls() {
  for (const Caption& c : captions_) {
    // The suffix ("..." or " *") is added after translation, so it is never part of the looked-up
    // text.
    const std::string text = package::Translate(c.source) + c.suffix;
    SetCaption(PageControl, c.control, QString::fromStdString(text));
  }
  // Rows whose widths follow their captions.
  LayoutRow(Label12, edSeconds, Label13, 12, 24);
  Label16->adjustSize();
  Label26->adjustSize();
  // Smooth sits at the left edge and Fast is right-aligned 12 pixels inside the group, while the
  // slider fills the room between them with 8-pixel gaps. Example: a 375-wide group with Fast 30
  // wide puts Fast at x = 333; with Smooth 40 wide, slider_x = 60 and the width is 333 - 8 - 60 =
  // 265.
  const int speed_y = 22;
  Label16->move(12, speed_y + 4);
  Label26->move(GroupBox6->width() - 12 - Label26->width(), speed_y + 4);
  const int slider_x = Label16->x() + Label16->width() + 8;
  tbEffectSpeed->setGeometry(slider_x, speed_y, Label26->x() - 8 - slider_x,
                             tbEffectSpeed->sizeHint().height());
  // Searches every descendant of the box, on all tabs.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) FitRowToGroup(b);
  }
  Label37->adjustSize();
  // Controls without a caption of their own are named after their group for screen readers.
  lbEffects->setAccessibleName(GroupBox9->title());
  tbEffectSpeed->setAccessibleName(GroupBox6->title());
}

}  // namespace config
