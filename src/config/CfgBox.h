#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/Settings.h"
#include "package/format/Records.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace config {

class BannerStrip;
class EffectPreview;
class TAboutWindow;

// Opens an address with the desktop's opener; false when it was refused or failed.
using AddressOpener = std::function<bool(const QString&)>;

// What the configuration box is shown from.
struct CfgBoxSetup {
  package::PackageFile package;     // as read for the configuration box (no tables)
  package::SaverSettings settings;  // effective values: defaults with the user's over them
  int monitor_count = 1;
  // Shows the playlist editor modally over the given parent. Without one, the button
  // "Edit My Playlist..." is disabled.
  std::function<void(QWidget*)> open_playlist_editor;
  // Empty: the desktop's opener (platform::OpenAddress).
  AddressOpener open_address;
};

// The settings panel of the configuration box run mode: five tabs of settings, the live
// effect preview, an optional banner strip at the top, and the About, Website and Close
// buttons. It only shows and edits settings; the window that holds it saves them
// (Settings()) when it closes. Main thread only.
class CfgBox : public QWidget {
  Q_OBJECT

 public:
  explicit CfgBox(QWidget* parent = nullptr);
  ~CfgBox() override;

  // Sets every caption through the run's translation table.
  void RenameFormControls();
  // Fills the controls from the settings, applies the package's rules, loads the banner,
  // sizes the panel (513 x 297, or 366 with the banner strip) and starts the preview.
  void Activate(CfgBoxSetup setup);
  // Stops the preview and waits for its worker; call before the panel goes away.
  void StopPreview();
  bool Activated() const { return activated_; }
  // The sixteen settings as the controls show them.
  package::SaverSettings Settings() const;

  // The handlers, named after their controls and events.
  void rbSizeResizeClick();
  void rbPosCenterClick();
  void rbSequentialClick();
  void cbExitKeyboardClick(QCheckBox* sender);
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void btnAboutClick();
  void btnWebsiteClick();
  void btnPlaylistEditorClick();
  void imgBannerClick();
  void btnCloseClick();

  // The stored address the About window shows and opens (changed by btnWebsiteClick).
  const std::string& WebsiteUrl() const { return setup_.package.strings.WebsiteUrl; }
  EffectPreview* Preview() const { return preview_; }
  TAboutWindow* AboutWindow() const { return about_; }
  BannerStrip* Banner() const { return banner_; }

  static constexpr int kWidth = 513;
  static constexpr int kDesignHeight = 381;
  static constexpr int kBannerHeight = 69;
  static constexpr int kControlsHeight = 297;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Caption {
    QWidget* control;
    const char* source;
    const char* suffix;
  };

  void BuildGeneralTab();
  void BuildPositionTab();
  void BuildEffectsTab();
  void BuildSoundTab();
  void BuildBehaviorTab();
  void BuildButtons();
  void BuildCaptionTable();
  void LoadControls(const package::SaverSettings& s);
  void AdjustSoundTab();
  void SetPlaylistGroupHeight(int height);
  void SetExitBox(QCheckBox* box, bool checked);
  void OpenAddress(const QString& address);
  int SelectedEffect() const;
  std::string EffectsToString() const;
  void StringToEffects(const std::string& text);
  // The button of a size number (0, 1, 2, 4); null for any other.
  QRadioButton* SizeButton(int size) const;
  // Places a row of a label, a control and a label with their natural widths.
  static void LayoutRow(QWidget* first, QWidget* middle, QWidget* last, int x, int y);

 public:
  // Controls, named as the settings they show.
  BannerStrip* banner_ = nullptr;
  QWidget* ConfigControlsPanel = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsGeneral = nullptr;
  QWidget* tsPosition = nullptr;
  QWidget* tsEffects = nullptr;
  QWidget* tsSound = nullptr;
  QWidget* tsBehavior = nullptr;
  QPushButton* btnAbout = nullptr;
  QPushButton* btnWebsite = nullptr;
  QPushButton* btnClose = nullptr;

  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label12 = nullptr;
  QSpinBox* edSeconds = nullptr;
  QLabel* Label13 = nullptr;
  QGroupBox* gbOrder = nullptr;
  QRadioButton* rbSequential = nullptr;
  QRadioButton* rbRandom = nullptr;
  QRadioButton* rbMixed = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QCheckBox* cbDesktop = nullptr;

  QGroupBox* gbSize = nullptr;
  QRadioButton* rbSizeResize = nullptr;
  QRadioButton* rbSizeResizeBig = nullptr;
  QRadioButton* rbSizeStretch = nullptr;
  QRadioButton* rbSizeNone = nullptr;
  QLabel* Label37 = nullptr;
  QGroupBox* gbPosition = nullptr;
  QRadioButton* rbPosCenter = nullptr;
  QRadioButton* rbPosRandom = nullptr;

  QGroupBox* GroupBox9 = nullptr;
  QListWidget* lbEffects = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  EffectPreview* preview_ = nullptr;
  QGroupBox* GroupBox6 = nullptr;
  QLabel* Label16 = nullptr;
  QSlider* tbEffectSpeed = nullptr;
  QLabel* Label26 = nullptr;

  QGroupBox* GroupBox10 = nullptr;
  QCheckBox* cbMute = nullptr;
  QGroupBox* gbPlaylist = nullptr;
  QRadioButton* rbPlayBuiltIn = nullptr;
  QRadioButton* rbPlayMyOwn = nullptr;
  QPushButton* btnPlaylistEditor = nullptr;
  QCheckBox* cbLoop = nullptr;
  QCheckBox* cbShuffle = nullptr;
  QCheckBox* cbPlayOneRandom = nullptr;

  QGroupBox* GroupBox12 = nullptr;
  QCheckBox* cbExitMouseMove = nullptr;
  QCheckBox* cbExitMouseButton = nullptr;
  QCheckBox* cbExitKeyboard = nullptr;
  QCheckBox* cbExitEscape = nullptr;
  QGroupBox* gbDualMonitor = nullptr;
  QCheckBox* cbDisableDualMonitor = nullptr;

 private:
  TAboutWindow* about_ = nullptr;
  CfgBoxSetup setup_;
  std::vector<Caption> captions_;
  int size_tag_ = 0;      // gbSize's tag: 0, 1, 2 or 4
  int position_tag_ = 0;  // gbPosition's tag: 0 or 1
  int order_tag_ = 0;     // gbOrder's tag: 0, 1 or 2
  bool activated_ = false;
  bool painted_ = false;
};

}  // namespace config
