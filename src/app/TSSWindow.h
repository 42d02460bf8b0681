#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "app/ExitFilter.h"
#include "app/MessageTranslation.h"
#include "app/RunModeFlags.h"
#include "base/Result.h"
#include "package/PackageFile.h"
#include "package/Settings.h"
#include "package/format/Records.h"
#include "platform/HotKeys.h"
#include "slideshow/Backdrop.h"
#include "slideshow/FlashSlide.h"
#include "slideshow/GifAnimation.h"
#include "slideshow/SlideComposer.h"
#include "slideshow/SlidePreparer.h"
#include "slideshow/SlideSequencer.h"
#include "slideshow/SlideTimerPolicy.h"
#include "slideshow/VideoSlide.h"

class QTimer;
class QLabel;

namespace config {
class CfgBox;
}
namespace display {
class DisplayWidget;
}
namespace platform {
class ScreenSaverHost;
class FlashControl;
}  // namespace platform
namespace sound {
class EnterSoundPlayer;
class MediaPlayer;
class MusicPlaylist;
class TPlaylistWindow;
}  // namespace sound
namespace trans {
class Engine;
class QtSynchronizer;
}  // namespace trans

namespace app {

class PresentationPanel;

// The main window: holds the controls of every run mode and wires the subsystems
// together; the rules it applies live in those subsystems. Creating it runs the start-up
// (FormCreate); when that start-up asks for the program's end, EndRequested() says so and
// nothing is shown. Main thread only.
//
// Names: the controls, players, fields and handlers the saver's forms have keep their
// names as they stand (`Image32`, `CfgBox`, `FlashControl`, `MPlay`, `Timer`,
// `SkipNextTransition`, `TimerTimer`, `btnPlaylistEditorClick`, ...), even where one matches
// its type's name; everything else is ours and follows the house style: functions in
// PascalCase, members in snake_case with a trailing underscore, named for their role.
class TSSWindow : public QWidget {
  Q_OBJECT

 public:
  struct StartInfo {
    // The file whose end holds the package to play: the saver itself, or any other file
    // (never run) named by "--package". Only ReadData and the preview open it; everything
    // else reads the package through the object they made of it.
    QString package_path;
    QStringList arguments;          // without the program name
    bool own_package = true;        // package_path is the running saver itself
    bool presentation = false;      // a presentation whatever the executable's name
    QString invoked_path{};         // the name it was started under (a link's name): picks the mode
    QString xscreensaver_window{};  // a screen locker's window for its hack, empty when none

    // A presentation when asked to be, or, playing its own package, when named ".EXE".
    bool IsPresentation() const;
  };

  explicit TSSWindow(StartInfo start, QWidget* parent = nullptr);
  ~TSSWindow() override;

  bool EndRequested() const { return end_requested_; }
  const RunModeFlags& RunMode() const { return run_mode_; }
  int ExitCode() const { return exit_code_; }

  // Reads the package and the stored settings. On failure the damaged-package message has
  // been shown and the end requested.
  bool ReadData(bool config_only);

  const package::PackageData& Package() const { return package_; }
  const package::SaverSettings& Settings() const { return settings_; }
  const slideshow::SlideSequencer* Sequencer() const { return sequencer_.get(); }
  const slideshow::SlideComposer& Composer() const { return composer_; }
  display::DisplayWidget* MainDisplay() const { return Image32; }
  trans::Engine& TransitionEngine() const { return *engine_; }
  config::CfgBox* ConfigBox() const { return CfgBox; }
  QTimer* SlideTimer() const { return Timer; }
  const slideshow::GifAnimation& Gif() const { return *gif_; }
  const slideshow::FlashSlide& Flash() const { return *flash_; }
  const slideshow::VideoSlide& Video() const { return *video_; }
  QWidget* DisplayPanel() const { return PanelDisplay; }

  // Slides: show item `index` (see the slideshow's composer), the timer's tick, and the
  // transition's completion handler.
  void LoadImage(int index, bool desktop_start);
  void TimerTimer();
  void RestartTimer();
  void LoadPreviewImage();
  // The completion handler of a slide's transition: traces its pace, then RestartTimer.
  void TraceTransitionEnd(const display::DisplayWidget& target);

  // Music and sounds: the enter sound of slide item `index`'s sound record, the music
  // (null outside the slideshow modes), and the configuration box's "Edit My Playlist...".
  void LoadEnterSound(int index);
  const sound::MusicPlaylist* Music() const { return music_.get(); }
  void btnPlaylistEditorClick();

  // The exit path.
  void HandleMessage(const QueuedMessage& msg);
  void FinishScreenSaver(bool exit);
  // The run ends from outside (a termination signal, the host's window destroyed): no
  // password, no exit link and no exit banner, everything else as in a normal close.
  void EndFromOutside();
  // No exit link and no exit banner: the run was ended from outside or runs as a hack.
  bool EndsQuietly() const;
  void Suspend();
  void Resume();

  // Presentation actions.
  void ActPlayExecute();
  void ActPauseExecute();
  void ActBackExecute();
  void ActNextExecute();
  void ActCloseExecute();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormClose();
  void FormDestroy();
  void ScreenSaverMainSaverActive();
  void ScreenSaverPreviewActive();
  void ScreenSaverConfigBoxActive();
  void StartSlideShowingModes();
  void CreateSecondMonitor();
  base::Status BuildBackdrop();
  void ArmFirstTimer();
  void ChooseNextCounter();
  // Gets the slide after the current one ready: a picture is composed ahead, the next
  // slide's clip opened ahead, and the Flash slide told whether a movie comes.
  void PrepareComingSlide();
  void PrepareComingClip();
  // The show as the slide timer's rules see it now, and what they say done to `Timer`.
  slideshow::SlideTimerState TimerState() const;
  void ApplyTimerArming(const slideshow::TimerArming& arming);
  void PresPanelHideTimerTimer();
  // The exit extras: F2's wallpaper, and the banner once shutdown has released everything.
  void SetCurrentImageAsWallpaper();
  void ShowExitBanner();
  void RequestEnd(int exit_code);
  void ShowDamagedPackageMessage(bool title_known, const std::string& reason);
  int Random(int n) const;
  slideshow::SlideSources Sources();
  void ShowFrameDirectly(const gfx::Bitmap32& frame);
  // The media slides: the backdrop and logo around the panel, then the player.
  bool StartFlashSlide(int index, slideshow::ComposedSlide& slide);
  bool StartVideoSlide(int index, slideshow::ComposedSlide& slide);
  void ShowMediaBackdrop(gfx::Bitmap32& frame);
  void RepaintDisplays();
  // Hands a GIF slide just composed to the animation, drawing on `target`.
  void LoadGif(const std::string& file, display::DisplayWidget* target);
  void StartMusic();
  void StopSounds();

  StartInfo start_;
  RunModeFlags run_mode_;
  display::DisplayWidget* Image32 = nullptr;
  QLabel* PrImage = nullptr;
  config::CfgBox* CfgBox = nullptr;
  PresentationPanel* PresPanel = nullptr;
  QTimer* Timer = nullptr;
  QTimer* PresPanelHideTimer = nullptr;
  QWidget* SecondMonitorForm = nullptr;
  display::DisplayWidget* SecondMonitorImage = nullptr;
  std::unique_ptr<platform::ScreenSaverHost> host_;
  std::unique_ptr<platform::FlashControl> FlashControl;
  std::unique_ptr<trans::QtSynchronizer> sync_;
  // After sync_: ended (and its worker joined) before the synchronizer goes.
  std::unique_ptr<trans::Engine> engine_;
  std::unique_ptr<slideshow::GifAnimation> gif_;
  QWidget* PanelDisplay = nullptr;
  std::unique_ptr<slideshow::FlashSlide> flash_;
  slideshow::SlideTimerPolicy timer_policy_;  // when `Timer` runs, and for how long
  std::unique_ptr<sound::MediaPlayer> MPlay;
  std::unique_ptr<slideshow::VideoSlide> video_;
  std::unique_ptr<slideshow::ComingClip> coming_clip_;  // the next slide's clip, opened ahead
  std::unique_ptr<sound::MediaPlayer> SndPlay;
  std::unique_ptr<sound::MediaPlayer> EnterSndPlay;
  std::unique_ptr<sound::MusicPlaylist> music_;
  std::unique_ptr<sound::EnterSoundPlayer> enter_sound_;
  // The configuration box's playlist editor and the player of its preview, made when first
  // asked for.
  std::unique_ptr<sound::MediaPlayer> playlist_preview_;
  std::unique_ptr<sound::TPlaylistWindow> playlist_editor_;
  platform::HotKeys print_key_grabs_;  // Print Screen kept from its usual handler
  // The package as read, with the file it was read from: every embedded file comes from it.
  package::PackageFile package_;
  package::SaverSettings settings_;  // effective: package defaults with the user's values
  slideshow::BackdropState backdrop_;
  slideshow::SlideComposer composer_;
  slideshow::SlidePictureLoadFn slide_loader_;
  std::unique_ptr<slideshow::SlideSequencer> sequencer_;
  // After the package and the backdrop, so that its worker ends before they go.
  slideshow::SlidePreparer preparer_;
  ExitFilterState exit_state_;
  MessageTranslation translation_{[this](const QueuedMessage& msg) { HandleMessage(msg); }};
  std::string ExitLink;
  bool filter_installed_ = false;
  bool end_requested_ = false;
  int exit_code_ = 0;
  bool SkipNextTransition = false;
  bool DualMonitor = false;
  bool UseMainMonitor = false;
  bool closing_ = false;
  bool released_ = false;             // FormClose has come to the exit banner's step
  bool exit_banner_created_ = false;  // at most one banner per run
  bool ended_from_outside_ = false;
  long paints_at_transition_start_ = 0;
};

}  // namespace app
