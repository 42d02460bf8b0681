#include "app/TSSWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <ctime>

#include "app/Messages.h"
#include "app/RunModeFlags.h"
#include "app/StartupError.h"
#include "platform/Cursor.h"
#include "platform/FlashControl.h"
#include "platform/MessageBox.h"
#include "platform/RunModeHost.h"
#include "platform/ScreenSaverHost.h"

namespace app {

TSSWindow::TSSWindow(StartInfo start, QWidget* parent) : QWidget(parent), start_(std::move(start)) {
  setObjectName(QStringLiteral("SSWindow"));
  CfgBox = new QWidget(this);
  CfgBox->setObjectName(QStringLiteral("CfgBox"));
  CfgBox->resize(460, 360);
  CfgBox->hide();
  PresPanel = new QWidget(this);
  PresPanel->setObjectName(QStringLiteral("PresPanel"));
  PresPanel->resize(193, 41);
  PresPanel->hide();
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));

  platform::ScreenSaverHost::Events events;
  events.on_preview_active = [this] { ScreenSaverPreviewActive(); };
  events.on_main_saver_active = [this] { ScreenSaverMainSaverActive(); };
  events.on_config_box_active = [this] { ScreenSaverConfigBoxActive(); };
  events.request_end = [this] { RequestEnd(0); };
  host_ = std::make_unique<platform::ScreenSaverHost>(this, CfgBox, std::move(events));

  FormCreate();
}

TSSWindow::~TSSWindow() { hot_keys_.UnregisterAll(); }

void TSSWindow::RequestEnd(int exit_code) {
  if (!end_requested_) exit_code_ = exit_code;
  end_requested_ = true;
}

void TSSWindow::ScreenSaverMainSaverActive() { Flags().SaverActive = true; }

void TSSWindow::ScreenSaverPreviewActive() {
  Flags().PreviewActive = true;
  ScreenSaverMainSaverActive();
}

void TSSWindow::ScreenSaverConfigBoxActive() { ReadData(true); }

void TSSWindow::FormCreate() {
  RunModeFlags& flags = Flags();
  // 1. The run mode: a ".EXE" name is a presentation whatever the arguments.
  if (platform::IsPresentationName(start_.executable_path)) {
    host_->StartFullScreen();
    flags.PresentationMode = true;
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 1024, 768);
    PresPanel->move((screen.width() - PresPanel->width()) / 2,
                    screen.height() - PresPanel->height() - 20);
    platform::SetCursorVisible(false);
  } else {
    host_->Dispatch(start_.arguments);
    flags.PresentationMode = false;
  }
  if (end_requested_) return;

  if (flags.SaverActive) {
    SkipNextTransition = true;
    if (flags.PreviewActive) {
      QPalette pal = palette();
      pal.setColor(QPalette::Window, Qt::black);
      setPalette(pal);
      setAutoFillBackground(true);
    } else {
      StartSlideShowingModes();
    }
  }
  if (end_requested_) return;

  // Keep Print Screen from its usual handler while the window exists.
  hot_keys_.Register(1, platform::kKeysymPrint, platform::HotKeys::kNone);
  hot_keys_.Register(2, platform::kKeysymPrint,
                     platform::HotKeys::kControl | platform::HotKeys::kAlt);
}

void TSSWindow::StartSlideShowingModes() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (!ReadData(false)) return;
  if (Flags().PresentationMode && !package_.trailer.AllowPresentation) {
    RequestEnd(0);
    return;
  }
  if (package_.trailer.FlashControlSize > 0) {
    FlashControl = platform::CreateFlashControl(this);
    if (!FlashControl) throw FlashControlNotRegistered();
    FlashControl->SetMenu(false);
  }
  if (package_.trailer.ItemCount <= 0) Timer->stop();
}

void TSSWindow::ShowDamagedPackageMessage(bool title_known) {
  platform::SetCursorVisible(true);
  const QString caption =
      title_known ? QString::fromStdString(package_.strings.Title) : kApplicationTitle;
  platform::ShowMessage(caption, kDamagedPackageText, platform::MessageIcon::kError);
  RequestEnd(kExitDamagedPackage);
}

void TSSWindow::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void TSSWindow::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }

}  // namespace app
