#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "idle/IdleSource.h"

struct xcb_connection_t;

namespace idle {

// Any X11 session: the MIT-SCREEN-SAVER extension's idle time says how long the user has
// been away; one timer then sleeps until the earliest moment the idle time can reach the
// watch's, so an active user costs one wake-up per idle period, not a poll. While idle,
// XInput 2 raw input events (delivered whatever grabs the saver holds) report the first
// input. The server's own screen saver settings are left as they are.
class X11IdleSource : public IdleSource {
  Q_OBJECT

 public:
  // nullptr when there is no X display or it lacks MIT-SCREEN-SAVER or XInput 2.
  static std::unique_ptr<X11IdleSource> Create();
  ~X11IdleSource() override;

  QString Name() const override;
  void Watch(int timeout_ms) override;
  void Unwatch() override;

 private:
  X11IdleSource() = default;
  void CheckIdleTime();
  void SelectRawInput(bool on);
  void ReadEvents();

  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
  uint8_t xinput_opcode_ = 0;
  int timeout_ms_ = 0;
  bool watching_ = false;
  bool idle_ = false;
  QTimer wake_;
  std::unique_ptr<QSocketNotifier> readable_;
};

}  // namespace idle
