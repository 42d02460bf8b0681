// Ending the saver: the exit rules applied to input, the password check, the close and
// the release of everything in order.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "app/MessageTranslation.h"
#include "app/PresentationPanel.h"
#include "app/TSSWindow.h"
#include "config/CfgBox.h"
#include "extras/ExitLink.h"
#include "package/PackageText.h"
#include "package/Settings.h"
#include "package/TempFiles.h"
#include "package/Translation.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverHost.h"
#include "platform/TempFolder.h"
#include "platform/Trace.h"
#include "platform/WindowsVersion.h"
#include "sound/MusicPlaylist.h"
#include "trans/Engine.h"

namespace app {

bool TSSWindow::eventFilter(QObject* watched, QEvent* event) {
  translation_.Translate(watched, event);
  return false;  // every message goes on to its window
}

void TSSWindow::HandleMessage(const QueuedMessage& msg) {
  exit_state_.suspended = run_mode_.Suspended;
  exit_state_.presentation_mode = run_mode_.PresentationMode;
  exit_state_.exit_mouse_move = settings_.ExitMouseMove;
  exit_state_.exit_mouse_button = settings_.ExitMouseButton;
  exit_state_.exit_keyboard = settings_.ExitKeyboard;
  exit_state_.exit_esc = settings_.ExitESC;
  exit_state_.wallpaper_key = package_.trailer.WallpaperKey;
  exit_state_.f1_link_set = !package_.strings.F1Link.empty();
  const QRect panel(PresPanel->mapToGlobal(QPoint(0, 0)), PresPanel->size());
  exit_state_.panel_left = panel.left();
  exit_state_.panel_top = panel.top();
  exit_state_.panel_right = panel.left() + panel.width();
  exit_state_.panel_bottom = panel.top() + panel.height();

  const ExitDecision d = DeactivateScrSaver(msg, exit_state_);
  if (d.show_panel) {
    PresPanel->show();
    PresPanel->raise();
    PresPanelHideTimer->start(5000);
  }
  if (d.show_cursor) platform::SetCursorVisible(true);
  if (d.advance) ActNextExecute();
  switch (d.presentation_key) {
    case PresentationKey::kNext:
      PresPanel->ActNext->trigger();
      break;
    case PresentationKey::kBack:
      PresPanel->ActBack->trigger();
      break;
    case PresentationKey::kPlayPause:
      (PresPanel->ActPause->isEnabled() ? PresPanel->ActPause : PresPanel->ActPlay)->trigger();
      break;
    case PresentationKey::kNone:
      break;
  }
  if (d.use_f1_link) ExitLink = package_.strings.F1Link;
  if (d.set_wallpaper) SetCurrentImageAsWallpaper();
  if (d.call_finish) FinishScreenSaver(d.exit);
}

void TSSWindow::Suspend() {
  run_mode_.Suspended = true;
  Timer->stop();
  timer_policy_.TimerStopped();
}

void TSSWindow::Resume() {
  Timer->start();
  run_mode_.Suspended = false;
}

void TSSWindow::FinishScreenSaver(bool exit) {
  platform::Trace(QStringLiteral("FinishScreenSaver"));
  if (exit && !engine_->TransitionBusy()) {
    Suspend();
    if (!host_->VerifyPassword()) exit = false;
    Resume();
  }
  if (!exit) return;
  platform::Trace(QStringLiteral("FinishScreenSaver done"));
  StopSounds();
  if (engine_->TransitionBusy()) {
    // The running effect stops before its next frame and leaves out its final copy; its
    // completion handler (or the next tick) closes the window.
    engine_->SetTransitionNoFinalCopy(true);
    engine_->SetTransitionAbort(true);
    return;
  }
  close();
}

void TSSWindow::EndFromOutside() {
  ended_from_outside_ = true;
  if (engine_->TransitionBusy()) {
    engine_->SetTransitionNoFinalCopy(true);
    engine_->SetTransitionAbort(true);
  }
  close();
  // A window that was never shown, or one whose host window is gone, does not end the
  // loop by closing; a box or dialog that is up ends with it.
  QCoreApplication::exit(0);
}

bool TSSWindow::EndsQuietly() const { return ended_from_outside_ || host_->HostOwnsInput(); }

void TSSWindow::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TSSWindow::FormClose() {
  if (closing_) return;
  closing_ = true;
  platform::Trace(QStringLiteral("Form CLose"));
  engine_->SetTransitionAbort(true);
  Timer->stop();
  gif_->StopGif();
  if (flash_->FlashPlaying()) flash_->CloseAndStopFlash();
  CfgBox->StopPreview();
  hide();
  platform::SetCursorVisible(true);
  // Closing by the presentation panel or the window bypasses FinishScreenSaver: the
  // sounds and their files go here as well.
  StopSounds();
  package::DeleteTempFile(package::TempFilePath(platform::GetTempFolder(), package::kDataFile));
  host_->Release();
  platform::Trace(QStringLiteral("Screensaver freed"));
  // A worker still running needs the main thread for its copies before anything it draws
  // on goes away; one that outlasts the wait is ended with the engine.
  (void)engine_->WaitForTransitionEnd(5000);
  if (!run_mode_.PreviewActive) {
    platform::Trace(QStringLiteral("Delete snd files"));
    if (music_) music_->DeleteCurrentMelodyFile();
    if (run_mode_.SaverActive) {
      platform::Trace(QStringLiteral("Extradata exitlink stuff"));
      // Nobody asked for the link when a signal or the screen locker ends the run, and a
      // browser over a locked screen would be worse.
      if (!EndsQuietly()) {
        extras::OpenExitLink(package::PackageText(ExitLink), platform::GetWindowsVersion());
      }
    } else if (CfgBox->Activated()) {
      // The configuration box has no cancel: closing it saves every setting.
      settings_ = CfgBox->Settings();
      const base::Status saved =
          package::WriteSettings(platform::UserRegistry(), package_.strings.Title, settings_);
      if (!saved.ok()) {
        platform::ShowMessage(windowTitle(), QString::fromStdString(saved.error()),
                              platform::MessageIcon::kWarning);
      }
    }
  }
  if (run_mode_.SaverActive) {
    // The slide composed ahead reads the package and the backdrop freed below.
    preparer_.Stop();
    platform::Trace(QStringLiteral("Freeing backg"));
    backdrop_ = slideshow::BackdropState{};
    platform::Trace(QStringLiteral("Freeing gifbackg"));
    composer_.GifBase.SetSize(0, 0);
    platform::Trace(QStringLiteral("Freeing bgimg"));
    platform::Trace(QStringLiteral("Freeing logo"));
    platform::Trace(QStringLiteral("Freeing MemImage"));
    composer_.ItemPicture.SetSize(0, 0);
    composer_.ItemMask.reset();
    if (SecondMonitorForm) {
      SecondMonitorForm->deleteLater();
      SecondMonitorForm = nullptr;
      SecondMonitorImage = nullptr;
    }
    package_.items.clear();
  }
  released_ = true;
  ShowExitBanner();
}

void TSSWindow::FormDestroy() {
  platform::Trace(QStringLiteral("Form Destroy"));
  print_key_grabs_.UnregisterAll();
  package::FreeTranslation();
  if (filter_installed_) {
    qApp->removeEventFilter(this);
    filter_installed_ = false;
  }
  if (engine_) engine_->Stop();
}

void TSSWindow::PresPanelHideTimerTimer() {
  PresPanelHideTimer->stop();
  const QPoint p = QCursor::pos();
  const QRect panel(PresPanel->mapToGlobal(QPoint(0, 0)), PresPanel->size());
  if (!panel.contains(p)) {
    PresPanel->hide();
    platform::SetCursorVisible(false);
  }
}

void TSSWindow::ActNextExecute() {
  // The viewer takes over the pace: a clip opened ahead is opened again when its slide
  // comes.
  coming_clip_->Drop();
  // The running effect stops at its next frame. Its last copy needs this thread, so
  // waiting here would not end it: the next slide's start does (the engine ends a
  // transition still running before it starts the next).
  if (engine_->TransitionBusy()) engine_->SetTransitionSkip(true);
  Timer->start(1);
}

void TSSWindow::ActBackExecute() {
  coming_clip_->Drop();  // the order changes
  if (engine_->TransitionBusy()) engine_->SetTransitionSkip(true);
  if (sequencer_) {
    sequencer_->NextItem = sequencer_->PrevNextItem;
    sequencer_->StepBack = true;
    ChooseNextCounter();
  }
  Timer->start(1);
}

void TSSWindow::ActPlayExecute() {
  run_mode_.PresentationPlaying = true;
  PresPanel->ActPlay->setEnabled(false);
  PresPanel->ActPause->setEnabled(true);
  if (!engine_->TransitionBusy()) Timer->start(1);
}

void TSSWindow::ActPauseExecute() {
  run_mode_.PresentationPlaying = false;
  PresPanel->ActPlay->setEnabled(true);
  PresPanel->ActPause->setEnabled(false);
  Timer->stop();
  timer_policy_.TimerStopped();
  engine_->SetTransitionSkip(true);
}

void TSSWindow::ActCloseExecute() { close(); }

}  // namespace app
