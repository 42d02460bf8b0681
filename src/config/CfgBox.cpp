// The configuration box's controls and where they sit.
#include "config/CfgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <initializer_list>

#include "config/BannerStrip.h"
#include "config/EffectPreview.h"
#include "config/TAboutWindow.h"
#include "platform/Trace.h"
#include "trans/Catalogue.h"

namespace config {
namespace {

// Creates a T with the given parent, which owns it and deletes it along with itself, and sets its
// object name to the member's name. Tab pages are created with no parent until addTab takes them
// over.
template <typename T>
T* Make(QWidget* parent, const char* name) {
  T* w = new T(parent);
  w->setObjectName(QLatin1String(name));
  return w;
}

// A group box with a fixed design rectangle inside its tab page.
QGroupBox* MakeGroup(QWidget* parent, const char* name, QRect geometry) {
  QGroupBox* g = Make<QGroupBox>(parent, name);
  g->setGeometry(geometry);
  return g;
}

// Keeps the control's default size. RenameFormControls later widens every check box and radio
// button to its group's right edge.
template <typename T>
T* MakeAt(QWidget* parent, const char* name, int x, int y) {
  T* w = Make<T>(parent, name);
  w->move(x, y);
  return w;
}

// One choice's radio buttons: the first checked, and `clicked` run by a click on any.
template <typename Handler>
void ConnectChoice(QObject* receiver, std::initializer_list<QRadioButton*> buttons,
                   Handler clicked) {
  (*buttons.begin())->setChecked(true);
  // Every button in the choice shares one handler, which reads whichever button is checked, so it
  // needs no sender. The list must not be empty, because its first element is dereferenced to
  // check it.
  for (QRadioButton* rb : buttons) QObject::connect(rb, &QRadioButton::clicked, receiver, clicked);
}

// The width of a tab page's content area. Every full-width group is laid out against it.
constexpr int kTabContentWidth = 383;
constexpr int kGroupX = 4;
// Each group leaves 4 pixels on both sides: 383 - 2 * 4 = 375.
constexpr int kGroupWidth = kTabContentWidth - 2 * kGroupX;

}  // namespace

// Builds every control at the design size of 513 x 381. Activate later sets the banner, the final
// height and the values.
CfgBox::CfgBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CfgBox"));
  resize(kWidth, kDesignHeight);

  // The strip stays hidden unless Activate finds a banner in the package.
  banner_ = new BannerStrip(this);
  banner_->setGeometry(0, 0, kWidth, kBannerHeight);
  banner_->hide();
  // imgBannerClick opens an address only when the package has a banner link, so a click on an
  // unlinked banner does nothing.
  connect(banner_, &BannerStrip::Clicked, this, [this] { imgBannerClick(); });

  // The panel starts at the top with the full design height. Activate moves it below the banner or
  // keeps it at the top, and trims it to 297.
  ConfigControlsPanel = Make<QWidget>(this, "ConfigControlsPanel");
  ConfigControlsPanel->setGeometry(0, 0, kWidth, kDesignHeight);
  PageControl = Make<QTabWidget>(ConfigControlsPanel, "PageControl");
  PageControl->setGeometry(10, 7, 399, 281);
  PageControl->setUsesScrollButtons(false);
  PageControl->setDocumentMode(false);
  // The pages have no parent yet. addTab below makes the tab widget their owner.
  tsGeneral = Make<QWidget>(nullptr, "tsGeneral");
  tsPosition = Make<QWidget>(nullptr, "tsPosition");
  tsEffects = Make<QWidget>(nullptr, "tsEffects");
  tsSound = Make<QWidget>(nullptr, "tsSound");
  tsBehavior = Make<QWidget>(nullptr, "tsBehavior");
  // The tabs start with empty text. Their captions arrive through the caption table.
  for (QWidget* page : {tsGeneral, tsPosition, tsEffects, tsSound, tsBehavior}) {
    PageControl->addTab(page, QString());
    page->resize(kTabContentWidth, 250);
  }
  // The builders must run before BuildCaptionTable, because the table stores the control pointers
  // they set. RenameFormControls comes last because it lays out rows by caption width.
  BuildGeneralTab();
  BuildPositionTab();
  BuildEffectsTab();
  BuildSoundTab();
  BuildBehaviorTab();
  BuildButtons();
  BuildCaptionTable();
  RenameFormControls();
}

// The preview is stopped, and its worker waited for, before QWidget's destructor deletes the child
// widgets, the preview among them.
CfgBox::~CfgBox() { StopPreview(); }

// painted_ only turns true once activated_ is set. Paints before Activate therefore do not count,
// and the trace is written once, on the first paint after Activate.
void CfgBox::paintEvent(QPaintEvent* event) {
  // The start-up trace ends when the user first sees the box.
  if (!painted_ && activated_) platform::Trace(QStringLiteral("configuration box shown"));
  painted_ = painted_ || activated_;
  QWidget::paintEvent(event);
}

// The first and last widgets are centred vertically on the middle one's natural height, with
// 6-pixel gaps between them. Example: a middle hint height of 22 and a label hint height of 16 put
// the label at y + 3.
void CfgBox::LayoutRow(QWidget* first, QWidget* middle, QWidget* last, int x, int y) {
  const int mid_height = middle->sizeHint().height();
  first->setGeometry(x, y + (mid_height - first->sizeHint().height()) / 2,
                     first->sizeHint().width(), first->sizeHint().height());
  // first's width here is the size-hint width it was just given.
  x += first->width() + 6;
  // The middle widget keeps its current width (56 for edSeconds) but takes its hinted height.
  middle->setGeometry(x, y, middle->width(), mid_height);
  x += middle->width() + 6;
  last->setGeometry(x, y + (mid_height - last->sizeHint().height()) / 2, last->sizeHint().width(),
                    last->sizeHint().height());
}

void CfgBox::BuildGeneralTab() {
  GroupBox3 = MakeGroup(tsGeneral, "GroupBox3", {kGroupX, 6, kGroupWidth, 58});
  Label12 = Make<QLabel>(GroupBox3, "Label12");
  edSeconds = Make<QSpinBox>(GroupBox3, "edSeconds");
  // QSpinBox clamps any value outside 1 to 60, including one loaded from the settings.
  edSeconds->setRange(1, 60);
  edSeconds->resize(56, edSeconds->sizeHint().height());
  // The mnemonic in Label12's caption moves the focus to the spin box.
  Label12->setBuddy(edSeconds);
  Label13 = Make<QLabel>(GroupBox3, "Label13");

  gbOrder = MakeGroup(tsGeneral, "gbOrder", {kGroupX, 72, kGroupWidth, 96});
  rbSequential = MakeAt<QRadioButton>(gbOrder, "rbSequential", 12, 22);
  rbRandom = MakeAt<QRadioButton>(gbOrder, "rbRandom", 12, 46);
  rbMixed = MakeAt<QRadioButton>(gbOrder, "rbMixed", 12, 70);
  // rbSequentialClick turns the checked button into order_tag_: Sequential 0, Random 1, Shuffle 2.
  ConnectChoice(this, {rbSequential, rbRandom, rbMixed}, [this] { rbSequentialClick(); });

  GroupBox2 = MakeGroup(tsGeneral, "GroupBox2", {kGroupX, 176, kGroupWidth, 52});
  cbDesktop = MakeAt<QCheckBox>(GroupBox2, "cbDesktop", 12, 22);
}

void CfgBox::BuildPositionTab() {
  gbSize = MakeGroup(tsPosition, "gbSize", {kGroupX, 6, kGroupWidth, 136});
  rbSizeResize = MakeAt<QRadioButton>(gbSize, "rbSizeResize", 12, 22);
  rbSizeResizeBig = MakeAt<QRadioButton>(gbSize, "rbSizeResizeBig", 12, 45);
  rbSizeStretch = MakeAt<QRadioButton>(gbSize, "rbSizeStretch", 12, 68);
  rbSizeNone = MakeAt<QRadioButton>(gbSize, "rbSizeNone", 12, 91);
  Label37 = MakeAt<QLabel>(gbSize, "Label37", 14, 114);
  // rbSizeResizeClick stores the size tag (Resize 0, Stretch 1, None 2, ResizeBig 4) and enables
  // the position group.
  ConnectChoice(this, {rbSizeResize, rbSizeResizeBig, rbSizeStretch, rbSizeNone},
                [this] { rbSizeResizeClick(); });

  gbPosition = MakeGroup(tsPosition, "gbPosition", {kGroupX, 150, kGroupWidth, 76});
  rbPosCenter = MakeAt<QRadioButton>(gbPosition, "rbPosCenter", 12, 22);
  rbPosRandom = MakeAt<QRadioButton>(gbPosition, "rbPosRandom", 12, 46);
  // rbPosCenterClick stores the position tag: Center 0, Random 1.
  ConnectChoice(this, {rbPosCenter, rbPosRandom}, [this] { rbPosCenterClick(); });
  // Only an unchanged or a shrunk-when-too-big picture has a position to choose.
  gbPosition->setEnabled(false);
}

void CfgBox::BuildEffectsTab() {
  GroupBox9 = MakeGroup(tsEffects, "GroupBox9", {kGroupX, 6, kGroupWidth, 184});
  lbEffects = Make<QListWidget>(GroupBox9, "lbEffects");
  lbEffects->setGeometry(10, 22, 212, 152);
  lbEffects->setUniformItemSizes(true);
  lbEffects->setSelectionMode(QAbstractItemView::SingleSelection);
  // Adds one checkable row per catalogue entry, in catalogue order. Row i is effect number i + 1
  // for SelectedEffect, and the check states map to the effect string by row index.
  for (const trans::CatalogueEntry& e : trans::Catalogue()) {
    auto* item = new QListWidgetItem(QString::fromLatin1(e.name), lbEffects);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Rows are a fixed 16 pixels high, matching the uniform item sizes set above.
    item->setSizeHint(QSize(0, 16));
  }
  // The preview asks for the selected effect through this callback each time it needs it; 0 means
  // no row is selected.
  preview_ = new EffectPreview([this] { return SelectedEffect(); }, GroupBox9);
  preview_->move(232, 24);
  connect(lbEffects, &QListWidget::itemSelectionChanged, this,
          [this] { preview_->lbEffectsClick(); });
  // A click also refreshes the preview, because clicking the row that is already selected emits no
  // selection change.
  connect(lbEffects, &QListWidget::itemClicked, this, [this] { preview_->lbEffectsClick(); });
  btnSelectAll = Make<QPushButton>(GroupBox9, "btnSelectAll");
  btnSelectAll->setGeometry(232, 124, 121, 25);
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
  btnSelectNone = Make<QPushButton>(GroupBox9, "btnSelectNone");
  btnSelectNone->setGeometry(232, 152, 121, 25);
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { btnSelectNoneClick(); });

  GroupBox6 = MakeGroup(tsEffects, "GroupBox6", {kGroupX, 192, kGroupWidth, 52});
  Label16 = MakeAt<QLabel>(GroupBox6, "Label16", 12, 24);
  // The slider sits in GroupBox6 without a geometry. RenameFormControls places it between the
  // Smooth and Fast labels once their translated widths are known.
  tbEffectSpeed = Make<QSlider>(GroupBox6, "tbEffectSpeed");
  tbEffectSpeed->setOrientation(Qt::Horizontal);
  tbEffectSpeed->setRange(1, 10);
  tbEffectSpeed->setPageStep(1);
  tbEffectSpeed->setSingleStep(1);
  tbEffectSpeed->setTickPosition(QSlider::TicksBelow);
  tbEffectSpeed->setTickInterval(1);
  Label26 = Make<QLabel>(GroupBox6, "Label26");
}

void CfgBox::BuildSoundTab() {
  GroupBox10 = MakeGroup(tsSound, "GroupBox10", {kGroupX, 6, kGroupWidth, 52});
  cbMute = MakeAt<QCheckBox>(GroupBox10, "cbMute", 12, 22);

  // 159 is kPlaylistDesignHeight. SetPlaylistGroupHeight shrinks the group from this height.
  gbPlaylist = MakeGroup(tsSound, "gbPlaylist", {kGroupX, 66, 367, 159});
  rbPlayBuiltIn = MakeAt<QRadioButton>(gbPlaylist, "rbPlayBuiltIn", 12, 22);
  rbPlayMyOwn = MakeAt<QRadioButton>(gbPlaylist, "rbPlayMyOwn", 12, 44);
  // Built-in is the default. LoadControls switches to the user's own playlist only when the
  // setting asks for it.
  rbPlayBuiltIn->setChecked(true);
  btnPlaylistEditor = Make<QPushButton>(gbPlaylist, "btnPlaylistEditor");
  btnPlaylistEditor->setGeometry(168, 36, 129, 25);
  // The button stays disabled until Activate finds a playlist editor callback in the setup.
  btnPlaylistEditor->setEnabled(false);
  connect(btnPlaylistEditor, &QPushButton::clicked, this, [this] { btnPlaylistEditorClick(); });
  // These three rows are moved up by SetPlaylistGroupHeight when the playlist choice is hidden.
  cbLoop = MakeAt<QCheckBox>(gbPlaylist, "cbLoop", 12, 84);
  cbShuffle = MakeAt<QCheckBox>(gbPlaylist, "cbShuffle", 12, 106);
  cbPlayOneRandom = MakeAt<QCheckBox>(gbPlaylist, "cbPlayOneRandom", 12, 128);
}

void CfgBox::BuildBehaviorTab() {
  GroupBox12 = MakeGroup(tsBehavior, "GroupBox12", {kGroupX, 6, kGroupWidth, 116});
  cbExitMouseMove = MakeAt<QCheckBox>(GroupBox12, "cbExitMouseMove", 12, 22);
  cbExitMouseButton = MakeAt<QCheckBox>(GroupBox12, "cbExitMouseButton", 12, 45);
  cbExitKeyboard = MakeAt<QCheckBox>(GroupBox12, "cbExitKeyboard", 12, 68);
  cbExitEscape = MakeAt<QCheckBox>(GroupBox12, "cbExitEscape", 12, 91);
  // All four exit conditions start on. Each click runs the rule that keeps at least one of them
  // on.
  for (QCheckBox* cb : {cbExitMouseMove, cbExitMouseButton, cbExitKeyboard, cbExitEscape}) {
    cb->setChecked(true);
    // The clicked box is captured so that the handler can turn that exact box back on if it was
    // the last one.
    connect(cb, &QCheckBox::clicked, this, [this, cb] { cbExitKeyboardClick(cb); });
  }
  gbDualMonitor = MakeGroup(tsBehavior, "gbDualMonitor", {kGroupX, 130, kGroupWidth, 52});
  // The title is not in the caption table, so RenameFormControls never translates it.
  gbDualMonitor->setTitle(QStringLiteral("Dual Monitor Support"));  // not in the translated set
  cbDisableDualMonitor = MakeAt<QCheckBox>(gbDualMonitor, "cbDisableDualMonitor", 12, 22);
}

void CfgBox::BuildButtons() {
  btnAbout = Make<QPushButton>(ConfigControlsPanel, "btnAbout");
  btnAbout->setGeometry(418, 28, 83, 25);
  btnWebsite = Make<QPushButton>(ConfigControlsPanel, "btnWebsite");
  btnWebsite->setGeometry(418, 60, 83, 25);
  btnClose = Make<QPushButton>(ConfigControlsPanel, "btnClose");
  btnClose->setGeometry(418, 263, 83, 25);
  // The default button is drawn as the default and is what the Enter shortcuts below fall back to.
  btnClose->setDefault(true);
  connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(); });
  connect(btnWebsite, &QPushButton::clicked, this, [this] { btnWebsiteClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  // Close is both the default and the cancel button. The box lives in a plain window, not
  // a dialog, so Esc and Enter are shortcuts here; Enter on a focused button presses that
  // button, as in a dialog.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The key only works while the focus is in this box or one of its children.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] {
    // A window shown over the box (About, the playlist editor) takes its own keys.
    if (QApplication::activeModalWidget() == nullptr) btnClose->click();
  });
  // Handles both the main Return key and the keypad Enter key.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* enter = new QShortcut(QKeySequence(key), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
      if (QApplication::activeModalWidget() != nullptr) return;
      // A focused push button such as About or Website is pressed. Any other focus, for example a
      // check box, presses Close.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
      } else {
        btnClose->click();
      }
    });
  }
}

}  // namespace config
