#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "platform/ForeignWindow.h"
#include "platform/PasswordVerifier.h"
#include "platform/RunModeHost.h"

class QWidget;

namespace platform {

// Stands in for the system's screen-saver host: run-mode dispatch, full-screen set-up,
// embedding the preview, the configuration panel, password verification and release.
// Main thread only.
class ScreenSaverHost {
 public:
  struct Events {
    std::function<void()> on_preview_active;
    std::function<void()> on_main_saver_active;
    std::function<void()> on_config_box_active;
    std::function<void()> request_end;
    // The window we were embedded in (preview, hack) was destroyed.
    std::function<void()> on_host_window_gone;
  };

  ScreenSaverHost(QWidget* window, QWidget* config_panel, Events events,
                  std::unique_ptr<PasswordVerifier> verifier = nullptr);
  ~ScreenSaverHost();

  // Reads the command line (without the program name) and the hack host's window
  // (XSCREENSAVER_WINDOW, empty when unset) and runs the matching mode; each mode raises
  // its event before returning.
  void Dispatch(const QStringList& args, const QString& xscreensaver_window = QString());
  // The full-screen start, also used directly by a presentation.
  void StartFullScreen();
  // Called by the exit path: shows the cursor, then passes unless the saver was started
  // with "S" and the user has a password that the verifier refuses.
  bool VerifyPassword();
  // Undoes what the mode did (cursor shown). Safe to call twice.
  void Release();

  const RunModeRequest& Request() const { return request_; }
  // Started as a screen locker's hack: the locker owns input, blanking and locking, so we
  // grab nothing, hide no cursor, never end on input and never ask for a password.
  bool HostOwnsInput() const { return request_.mode == RunMode::kHack; }
  // The size in device pixels of the hack's host window we were embedded in, if any.
  std::optional<QSize> HostWindowPixelSize() const { return host_window_size_; }

  // The size of the preview inside the host's small monitor picture.
  static constexpr int kPreviewWidth = 152;
  static constexpr int kPreviewHeight = 112;

 private:
  void StartPreview();
  void StartConfigBox();
  void StartPasswordChange();
  void StartHack();
  void ShowOnWholeScreen();
  // Makes the window a child of another program's window at 0,0 and ends the run when
  // that window goes away. False when the platform cannot embed.
  bool EmbedInto(uint64_t window_id);
  void HostWindowGone();

  QWidget* window_;
  QWidget* config_panel_;
  Events events_;
  std::unique_ptr<PasswordVerifier> verifier_;
  RunModeRequest request_;
  std::unique_ptr<ForeignWindowWatch> host_window_watch_;
  std::optional<QSize> host_window_size_;
  bool cursor_hidden_by_host_ = false;
  bool released_ = false;
};

}  // namespace platform
