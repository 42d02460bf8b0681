#include "platform/ScreenSaverHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/Cursor.h"

namespace platform {

ScreenSaverHost::ScreenSaverHost(QWidget* window, QWidget* config_panel, Events events,
                                 std::unique_ptr<PasswordVerifier> verifier)
    : window_(window),
      config_panel_(config_panel),
      events_(std::move(events)),
      verifier_(verifier ? std::move(verifier) : std::make_unique<NoPasswordVerifier>()) {}

ScreenSaverHost::~ScreenSaverHost() { Release(); }

void ScreenSaverHost::Dispatch(const QStringList& args) {
  request_ = ParseRunModeArguments(args);
  switch (request_.mode) {
    case RunMode::kPreview:
      StartPreview();
      break;
    case RunMode::kSaver:
      StartFullScreen();
      break;
    case RunMode::kPasswordChange:
      StartPasswordChange();
      break;
    case RunMode::kConfigBox:
      StartConfigBox();
      break;
  }
}

void ScreenSaverHost::StartFullScreen() {
  ShowCursor(false);
  cursor_hidden_by_host_ = true;
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // Without a window manager (Xvfb) showFullScreen alone leaves a small window: set the
  // screen's geometry first.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    window_->setGeometry(screen->geometry());
  }
  window_->setWindowState(Qt::WindowFullScreen);
  if (events_.on_main_saver_active) events_.on_main_saver_active();
}

void ScreenSaverHost::StartPreview() {
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window_->resize(kPreviewWidth, kPreviewHeight);
  if (request_.target_window) {
    // Embedding works where the platform has foreign windows (X11); elsewhere the window
    // stays where it is, as with a non-numeric argument.
    window_->winId();
    if (QWindow* handle = window_->windowHandle()) {
      if (QWindow* foreign = QWindow::fromWinId(static_cast<WId>(*request_.target_window))) {
        handle->setParent(foreign);
        window_->move(0, 0);
      }
    }
  }
  if (events_.on_preview_active) events_.on_preview_active();
}

void ScreenSaverHost::StartConfigBox() {
  for (QObject* child : window_->children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && w != config_panel_ && !w->isWindow()) {
      w->hide();
    }
  }
  window_->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  if (config_panel_) {
    config_panel_->move(0, 0);
    config_panel_->show();
    config_panel_->raise();
    window_->setFixedSize(config_panel_->size());
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window_->move(area.center() - window_->rect().center());
  }
  if (events_.on_config_box_active) events_.on_config_box_active();
}

void ScreenSaverHost::StartPasswordChange() {
  verifier_->Change(request_.target_window.value_or(0));
  if (events_.request_end) events_.request_end();
}

bool ScreenSaverHost::VerifyPassword() {
  SetCursorVisible(true);
  if (request_.switch_char != u'S') return true;
  if (verifier_->Verify(window_)) return true;
  SetCursorVisible(false);
  return false;
}

void ScreenSaverHost::Release() {
  if (released_) return;
  released_ = true;
  if (cursor_hidden_by_host_) {
    ShowCursor(true);
    cursor_hidden_by_host_ = false;
  }
}

}  // namespace platform
