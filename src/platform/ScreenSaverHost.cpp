/*
 * Puts the program's one top-level widget into the mode the command line asks for and reports each
 * mode through the Events callbacks. Dispatch parses the arguments into request_ and calls exactly
 * one Start method; request_ is kept and read later by VerifyPassword and HostOwnsInput. StartHack
 * and StartPreview may embed the widget into another program's window and keep a watch on that
 * window. StartFullScreen hides the cursor and records that it did, so Release can undo both,
 * once, whether it is called directly or from the destructor.
 */
#include "platform/ScreenSaverHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/Cursor.h"

namespace platform {

// A null verifier is replaced by NoPasswordVerifier, so verifier_ is never null and its calls need
// no check.
ScreenSaverHost::ScreenSaverHost(QWidget* window, QWidget* config_panel, Events events,
                                 std::unique_ptr<PasswordVerifier> verifier)
    : window_(window),
      config_panel_(config_panel),
      events_(std::move(events)),
      verifier_(verifier ? std::move(verifier) : std::make_unique<NoPasswordVerifier>()) {}

ScreenSaverHost::~ScreenSaverHost() { Release(); }

void ScreenSaverHost::Dispatch(const QStringList& args, const QString& xscreensaver_window) {
  // Stored before the mode starts, since StartHack, StartPreview and StartPasswordChange read its
  // target window.
  request_ = ParseRunModeArguments(args, xscreensaver_window);
  switch (request_.mode) {
    case RunMode::kHack:
      StartHack();
      break;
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
  // Recorded so that Release shows the cursor again only when this class hid it.
  cursor_hidden_by_host_ = true;
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  ShowOnWholeScreen();
  if (events_.on_main_saver_active) events_.on_main_saver_active();
}

void ScreenSaverHost::ShowOnWholeScreen() {
  // Without a window manager (Xvfb) showFullScreen alone leaves a small window: set the
  // screen's geometry first.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    window_->setGeometry(screen->geometry());
  }
  window_->setWindowState(Qt::WindowFullScreen);
}

void ScreenSaverHost::StartHack() {
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  bool placed = false;
  if (request_.target_window) {
    // A target window whose size cannot be read is treated as gone when an X11 connection exists;
    // without a connection, the code falls through to the whole screen.
    if (const std::optional<QSize> size = ForeignWindowSize(*request_.target_window)) {
      placed = EmbedInto(*request_.target_window);
      if (placed) {
        // The size is kept in device pixels for HostWindowPixelSize, while the widget gets it
        // divided by the screen's ratio: 1920 by 1080 at ratio 2 becomes 960 by 540, and never
        // less than 1 by 1.
        host_window_size_ = size;
        // X11 sizes are device pixels; the widget's are not on a scaled screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
        window_->resize(qMax(1, qRound(size->width() / ratio)),
                        qMax(1, qRound(size->height() / ratio)));
      }
    } else if (HasX11Connection()) {
      // The host's window is gone before we could draw in it: nothing to show, ever.
      if (events_.request_end) events_.request_end();
    }
  }
  // `--root` without a host window, or no way to embed: the whole screen.
  if (!placed) ShowOnWholeScreen();
  if (events_.on_main_saver_active) events_.on_main_saver_active();
}

bool ScreenSaverHost::EmbedInto(uint64_t window_id) {
  // Calling winId forces a native window, without which windowHandle would be null and embedding
  // would fail.
  window_->winId();
  QWindow* handle = window_->windowHandle();
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(window_id));
  if (!handle || !foreign) return false;
  handle->setParent(foreign);
  window_->move(0, 0);
  // The watch captures this; it is dropped in Release, and a later embed replaces it.
  host_window_watch_ =
      std::make_unique<ForeignWindowWatch>(window_id, [this] { HostWindowGone(); });
  host_window_watch_->Start();
  return true;
}

void ScreenSaverHost::HostWindowGone() {
  if (events_.on_host_window_gone) events_.on_host_window_gone();
}

void ScreenSaverHost::StartPreview() {
  window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // The preview size is set whether or not embedding succeeds; EmbedInto's result is not checked
  // here.
  window_->resize(kPreviewWidth, kPreviewHeight);
  // Embedding works where the platform has foreign windows (X11); elsewhere the window
  // stays where it is, as with a non-numeric argument.
  if (request_.target_window) EmbedInto(*request_.target_window);
  if (events_.on_preview_active) events_.on_preview_active();
}

void ScreenSaverHost::StartConfigBox() {
  for (QObject* child : window_->children()) {
    // Every direct child widget except the panel and separate top-level windows is hidden, so the
    // box shows only the panel.
    if (auto* w = qobject_cast<QWidget*>(child); w && w != config_panel_ && !w->isWindow()) {
      w->hide();
    }
  }
  window_->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  if (config_panel_) {
    config_panel_->move(0, 0);
    config_panel_->show();
    config_panel_->raise();
    // The box is fixed to the panel's size; without a panel it keeps its current size.
    window_->setFixedSize(config_panel_->size());
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the box on the screen's available area: an area at 0,0 of 1920 by 1040 and a 400 by
    // 300 box give a move to 760,370.
    window_->move(area.center() - window_->rect().center());
  }
  if (events_.on_config_box_active) events_.on_config_box_active();
}

void ScreenSaverHost::StartPasswordChange() {
  // With no window given, 0 is passed; the run is asked to end as soon as Change returns.
  verifier_->Change(request_.target_window.value_or(0));
  if (events_.request_end) events_.request_end();
}

bool ScreenSaverHost::VerifyPassword() {
  // In hack mode the host owns input, so this passes at once without touching the cursor.
  if (HostOwnsInput()) return true;
  SetCursorVisible(true);
  // Only the "S" start asks the verifier; a preview, a configuration box, or a presentation
  // started through StartFullScreen without Dispatch has another switch character and passes.
  if (request_.switch_char != u'S') return true;
  if (verifier_->Verify(window_)) return true;
  // On refusal the cursor is hidden again before false is returned.
  SetCursorVisible(false);
  return false;
}

void ScreenSaverHost::Release() {
  // released_ makes later calls, including the destructor's, do nothing.
  if (released_) return;
  released_ = true;
  host_window_watch_.reset();
  if (cursor_hidden_by_host_) {
    ShowCursor(true);
    cursor_hidden_by_host_ = false;
  }
}

}  // namespace platform
