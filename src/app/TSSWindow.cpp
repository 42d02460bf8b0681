// Construction and start-up of the main window in every run mode.
#include "app/TSSWindow.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/Messages.h"
#include "app/PresentationPanel.h"
#include "app/StartupError.h"
#include "config/CfgBox.h"
#include "display/DisplayWidget.h"
#include "package/PackageText.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/Cursor.h"
#include "platform/FlashControl.h"
#include "platform/MessageBox.h"
#include "platform/RunModeHost.h"
#include "platform/ScreenSaverHost.h"
#include "platform/Screens.h"
#include "sound/EnterSoundPlayer.h"
#include "sound/MediaPlayer.h"
#include "sound/MusicPlaylist.h"
#include "sound/TPlaylistWindow.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"
#include "trans/Random.h"

namespace app {

using platform::ScreenGeometry;
using platform::ScreenPixelSize;

// A run counts as a presentation when it was asked for outright, or when the package is the
// program's own and the name it was started under (the package path if there is none) passes
// platform::IsPresentationName.
bool TSSWindow::StartInfo::IsPresentation() const {
  // A link's name counts, so `Show.exe -> Show.scr` runs as a presentation.
  const QString& name = invoked_path.isEmpty() ? package_path : invoked_path;
  return presentation || (own_package && platform::IsPresentationName(name));
}

// Every child widget starts hidden. Timers, the transition engine and the GIF, Flash, video and
// coming-clip helpers are all built before host_, and FormCreate runs last. This order matters
// because host_'s events and FormCreate call into these members.
TSSWindow::TSSWindow(StartInfo start, QWidget* parent) : QWidget(parent), start_(std::move(start)) {
  setObjectName(QStringLiteral("SSWindow"));
  Image32 = new display::DisplayWidget(this);
  Image32->setObjectName(QStringLiteral("Image32"));
  PrImage = new QLabel(this);
  PrImage->setObjectName(QStringLiteral("PrImage"));
  PrImage->setScaledContents(true);
  PrImage->hide();
  CfgBox = new config::CfgBox(this);
  CfgBox->hide();
  PresPanel = new PresentationPanel(this);
  PresPanel->hide();
  connect(PresPanel->ActPlay, &QAction::triggered, this, [this] { ActPlayExecute(); });
  connect(PresPanel->ActPause, &QAction::triggered, this, [this] { ActPauseExecute(); });
  connect(PresPanel->ActBack, &QAction::triggered, this, [this] { ActBackExecute(); });
  connect(PresPanel->ActNext, &QAction::triggered, this, [this] { ActNextExecute(); });
  connect(PresPanel->ActClose, &QAction::triggered, this, [this] { ActCloseExecute(); });
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  // A slide stays its whole time: a coarse timer may end it up to 5 % early (long ones on
  // whole seconds).
  Timer->setTimerType(Qt::PreciseTimer);
  // Each timeout ends the current slide and loads the next one through TimerTimer.
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  PresPanelHideTimer = new QTimer(this);
  PresPanelHideTimer->setTimerType(Qt::PreciseTimer);
  connect(PresPanelHideTimer, &QTimer::timeout, this, [this] { PresPanelHideTimerTimer(); });
  sync_ = std::make_unique<trans::QtSynchronizer>();
  // The engine is built on *sync_, so sync_ has to exist first.
  engine_ = std::make_unique<trans::Engine>(*sync_);
  gif_ = std::make_unique<slideshow::GifAnimation>(this);
  PanelDisplay = new QWidget(this);
  PanelDisplay->setObjectName(QStringLiteral("PanelDisplay"));
  PanelDisplay->setAutoFillBackground(true);
  PanelDisplay->setPalette(QPalette(Qt::black));
  PanelDisplay->hide();
  slideshow::FlashSlide::Environment flash_env;
  flash_env.panel = PanelDisplay;
  flash_env.create_control = [](QWidget* panel) { return platform::CreateFlashControl(panel); };
  // Starting the slide timer at 1 ms makes TimerTimer run on the next event-loop pass, so the
  // slide ends at once.
  flash_env.next_slide_now = [this] { Timer->start(1); };
  flash_env.repaint_displays = [this] { RepaintDisplays(); };
  // The player needs a moment to start: the slide's time counts from the movie's first
  // frame, so that a short movie is seen for as long as it was meant to be.
  flash_env.movie_shown = [this] {
    // The policy decides whether a movie's first frame starts the timer, which covers the
    // kStartAtMovieFrame arming that ApplyTimerArming leaves alone.
    if (timer_policy_.MovieShown()) Timer->start();
  };
  flash_env.random = [this](int n) { return Random(n); };
  flash_env.screen = ScreenGeometry(0).size();
  flash_ = std::make_unique<slideshow::FlashSlide>(std::move(flash_env), this);
  MPlay = std::make_unique<sound::MediaPlayer>();
  slideshow::VideoSlide::Environment video_env;
  video_env.panel = PanelDisplay;
  video_env.next_slide_now = [this] { Timer->start(1); };
  video_env.random = [this](int n) { return Random(n); };
  video_env.screen = ScreenGeometry(0).size();
  // The trailer is read at call time, so this sees the package that ReadData loads later, not the
  // empty one present now.
  video_env.single_slide = [this] { return package_.trailer.ItemCount == 1; };
  // PrepareComingClip returns early while a playing clip has not shown its first frame; this
  // callback retries it once the frame appears.
  video_env.picture_shown = [this] { PrepareComingClip(); };
  video_ = std::make_unique<slideshow::VideoSlide>(std::move(video_env), *MPlay);
  slideshow::ComingClip::Environment clip_env;
  clip_env.panel = PanelDisplay;
  clip_env.screen = ScreenGeometry(0).size();
  // package_ is read at call time, after ReadData has filled it.
  clip_env.extract = [this](int index, const std::string& file) {
    return package_.Extract(package::SlideItemRange(package_, index), file);
  };
  clip_env.make_player = [] { return std::make_unique<sound::MediaPlayer>(); };
  coming_clip_ = std::make_unique<slideshow::ComingClip>(std::move(clip_env));

  platform::ScreenSaverHost::Events events;
  events.on_preview_active = [this] { ScreenSaverPreviewActive(); };
  events.on_main_saver_active = [this] { ScreenSaverMainSaverActive(); };
  events.on_config_box_active = [this] { ScreenSaverConfigBoxActive(); };
  // The host's end request uses exit code 0 unless an earlier request already set a code.
  events.request_end = [this] { RequestEnd(0); };
  events.on_host_window_gone = [this] { EndFromOutside(); };
  host_ = std::make_unique<platform::ScreenSaverHost>(this, CfgBox, std::move(events));

  FormCreate();
}

TSSWindow::~TSSWindow() { FormDestroy(); }

int TSSWindow::Random(int n) const { return trans::Random(n); }

// The first request's code wins. For example, RequestEnd(kExitDamagedPackage) followed by
// RequestEnd(0) still exits with kExitDamagedPackage. FormCreate and the start-up steps check
// end_requested_ to stop early.
void TSSWindow::RequestEnd(int exit_code) {
  if (!end_requested_) exit_code_ = exit_code;
  end_requested_ = true;
}

void TSSWindow::ScreenSaverMainSaverActive() { run_mode_.SaverActive = true; }

// A preview also sets SaverActive, so FormCreate enters its saver branch and takes the preview
// path there.
void TSSWindow::ScreenSaverPreviewActive() {
  run_mode_.PreviewActive = true;
  ScreenSaverMainSaverActive();
}

void TSSWindow::ScreenSaverConfigBoxActive() {
  // If the data cannot be read, the box is not activated. The box gets copies of the package and
  // the settings, and the window takes the box's size.
  if (!ReadData(true)) return;
  config::CfgBoxSetup setup;
  setup.package = package_;
  setup.settings = settings_;
  setup.monitor_count = static_cast<int>(QGuiApplication::screens().size());
  setup.open_playlist_editor = [this](QWidget*) { btnPlaylistEditorClick(); };
  CfgBox->Activate(std::move(setup));
  setFixedSize(CfgBox->size());
}

void TSSWindow::FormCreate() {
  // Dispatch may fire the host events that set run_mode_ flags or request an end, which is why
  // end_requested_ is checked right after.
  if (start_.IsPresentation()) {
    host_->StartFullScreen();
    run_mode_.PresentationMode = true;
    const QRect screen = ScreenGeometry(0);
    // The panel is centred on the first screen, 20 pixels above its bottom edge. For example, a
    // 1920-wide screen and a 400-wide panel give x = 760.
    PresPanel->move((screen.width() - PresPanel->width()) / 2,
                    screen.height() - PresPanel->height() - 20);
    platform::SetCursorVisible(false);
  } else {
    host_->Dispatch(start_.arguments, start_.xscreensaver_window);
    run_mode_.PresentationMode = false;
  }
  if (end_requested_) return;

  // Slides are composed at device pixels; a locker's hack at its window's size.
  const QSize pixels = host_->HostWindowPixelSize().value_or(ScreenPixelSize(0));
  Image32->Bitmap().SetSize(pixels.width(), pixels.height());

  if (run_mode_.SaverActive) {
    // The first slide of a saver run appears without a transition.
    SkipNextTransition = true;
    if (run_mode_.PreviewActive) {
      Image32->SetBackground(Qt::black);
      Image32->resize(size());
      LoadPreviewImage();
    } else {
      StartSlideShowingModes();
    }
  }
  // The Print Screen grabs are only registered when the window, not a host, owns the input.
  if (end_requested_ || host_->HostOwnsInput()) return;

  // Keep Print Screen from its usual handler while the window exists.
  print_key_grabs_.Register(1, platform::kKeysymPrint, platform::HotKeys::kNone);
  // Grab 1 takes plain Print and grab 2 takes Ctrl+Alt+Print.
  print_key_grabs_.Register(2, platform::kKeysymPrint,
                            platform::HotKeys::kControl | platform::HotKeys::kAlt);
}

// The steps run in this order: read the data, refuse a presentation the package does not allow,
// create the Flash control, filter input, open the second monitor, start the music, build the
// sequencer, show the first slide, prepare the next one, then arm the timer.
void TSSWindow::StartSlideShowingModes() {
  trans::Randomize();
  if (!ReadData(false)) return;
  const package::PackageTrailer& t = package_.trailer;
  if (run_mode_.PresentationMode && !t.AllowPresentation) {
    RequestEnd(0);
    return;
  }
  if (t.FlashControlSize > 0) {
    FlashControl = platform::CreateFlashControl(this);
    // The exception carries a copy of the package, so the entry can register a player from it and
    // build the window again.
    if (!FlashControl) throw FlashControlNotRegistered(package_);
    FlashControl->SetMenu(false);
  }
  // Under a screen locker the locker decides when we end; input is its business.
  if (!host_->HostOwnsInput()) {
    qApp->installEventFilter(this);
    filter_installed_ = true;
  }

  // Two monitors are used only when more than one screen exists and the settings do not disable
  // it.
  DualMonitor = QGuiApplication::screens().size() > 1 && !settings_.DisableTwoMonitors;
  if (DualMonitor) CreateSecondMonitor();
  StartMusic();
  // The first clip then costs no player set-up beyond its own.
  const bool has_video =
      std::any_of(package_.items.begin(), package_.items.end(), [](const auto& item) {
        return slideshow::KindOfExtension(item.FileExt) == slideshow::ItemKind::kVideo;
      });
  if (has_video) {
    MPlay->Preload();
    MPlay->SetDisplay(PanelDisplay);
  }

  sequencer_ = std::make_unique<slideshow::SlideSequencer>(
      t.ItemCount, settings_.DisplayOrder, t.IntroItem, [this](int n) { return Random(n); });
  // With an intro item, the show opens on item 0; otherwise the sequencer picks the first item.
  if (t.IntroItem && t.ItemCount > 0) {
    sequencer_->NextItem = 0;
  } else {
    ChooseNextCounter();
  }
  // On a desktop start, the first frame is only copied into the display. Because ChooseNextCounter
  // is skipped for it, the first timer tick loads the same item again, this time with its
  // transition.
  const bool desktop_start = settings_.DesktopStart;
  if (desktop_start) SkipNextTransition = true;
  LoadImage(sequencer_->NextItem, desktop_start);
  if (closing_) return;  // ended while the first slide loaded
  if (!desktop_start) ChooseNextCounter();
  // If a transition is still running, its completion (TraceTransitionEnd) prepares the coming
  // slide instead.
  if (!engine_->TransitionBusy()) PrepareComingSlide();
  ArmFirstTimer();
  // The flags are cleared only after ArmFirstTimer, which reads settings_.DesktopStart.
  settings_.DesktopStart = false;
  package_.trailer.DesktopStart = false;
}

void TSSWindow::ArmFirstTimer() {
  ApplyTimerArming(timer_policy_.AtShowStart(TimerState(), settings_.DesktopStart));
}

// The second monitor gets its own frameless top-level window on screen 1. The widget is sized in
// logical coordinates, while its bitmap is sized in device pixels.
void TSSWindow::CreateSecondMonitor() {
  const QRect second = ScreenGeometry(1);
  const QSize second_pixels = ScreenPixelSize(1);
  SecondMonitorForm = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  // Closing the window does not delete it, so SecondMonitorImage stays valid.
  SecondMonitorForm->setAttribute(Qt::WA_DeleteOnClose, false);
  SecondMonitorForm->setGeometry(second);
  SecondMonitorImage = new display::DisplayWidget(SecondMonitorForm);
  SecondMonitorImage->setGeometry(0, 0, second.width(), second.height());
  SecondMonitorImage->Bitmap().SetSize(second_pixels.width(), second_pixels.height());
  SecondMonitorImage->show();
  SecondMonitorForm->show();
}

void TSSWindow::ShowDamagedPackageMessage(bool title_known, const std::string& reason) {
  platform::SetCursorVisible(true);
  const QString caption =
      title_known ? package::PackageText(package_.strings.Title) : kApplicationTitle;
  // The box keeps its own text and says below it which file failed and why; the message
  // goes to standard error with it.
  QString text = kDamagedPackageText;
  // The reason follows after a blank line and is decoded from the local 8-bit encoding.
  if (!reason.empty()) text += QStringLiteral("\r\n\r\n") + QString::fromLocal8Bit(reason);
  platform::ShowMessage(caption, text, platform::MessageIcon::kError);
  RequestEnd(kExitDamagedPackage);
}

void TSSWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The display and the preview label always cover the whole window.
  Image32->setGeometry(rect());
  PrImage->setGeometry(rect());
}

void TSSWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const QPoint p = QCursor::pos();
  // The cursor position at show time is stored in exit_state_ as its last known position.
  exit_state_.last_cursor_pos = {p.x(), p.y()};
}

void TSSWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The flag keeps removal paired with the installation in StartSlideShowingModes, so a second
  // hide does nothing.
  if (filter_installed_) {
    qApp->removeEventFilter(this);
    filter_installed_ = false;
  }
}

}  // namespace app
