/*
 * Watches idle time on an X server. Create() connects, requires MIT-SCREEN-SAVER and XInput 2, and
 * takes the root of the default screen. Watch() leads to CheckIdleTime(), which queries the idle
 * time and either sleeps for the remainder or marks the session idle, selects raw input and emits
 * Idle(). ReadEvents() drains the connection; the first XInput event while idle clears idle_,
 * deselects raw input, restarts the timer for a full period and emits Active().
 */
#include "idle/X11IdleSource.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace idle {

std::unique_ptr<X11IdleSource> X11IdleSource::Create() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  std::unique_ptr<X11IdleSource> source(new X11IdleSource);
  int screen_number = 0;
  // screen_number receives the default screen from DISPLAY, used below to find its root.
  source->connection_ = xcb_connect(nullptr, &screen_number);
  xcb_connection_t* c = source->connection_;
  if (xcb_connection_has_error(c)) return nullptr;

  const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
  const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
  if (!saver || !saver->present || !input || !input->present) return nullptr;
  source->xinput_opcode_ = input->major_opcode;
  xcb_input_xi_query_version_reply_t* version =
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
  const bool xi2 = version && version->major_version >= 2;
  std::free(version);
  if (!xi2) return nullptr;

  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Example: screen number 1 advances the iterator once from the first screen.
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return nullptr;
  source->root_ = screens.data->root;

  source->wake_.setSingleShot(true);
  // Precise: the saver is due at the threshold, and this timer fires once per period.
  source->wake_.setTimerType(Qt::PreciseTimer);
  connect(&source->wake_, &QTimer::timeout, source.get(), &X11IdleSource::CheckIdleTime);
  source->readable_ =
      std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
  connect(source->readable_.get(), &QSocketNotifier::activated, source.get(),
          &X11IdleSource::ReadEvents);
  return source;
}

X11IdleSource::~X11IdleSource() {
  readable_.reset();
  if (connection_) xcb_disconnect(connection_);
}

QString X11IdleSource::Name() const {
  return QStringLiteral("X11 idle time (MIT-SCREEN-SAVER, XInput 2 raw events)");
}

void X11IdleSource::Watch(int timeout_ms) {
  Unwatch();
  timeout_ms_ = timeout_ms;
  watching_ = true;
  CheckIdleTime();
}

void X11IdleSource::Unwatch() {
  watching_ = false;
  wake_.stop();
  // Raw input is selected only while idle, so only then is it deselected.
  if (idle_) SelectRawInput(false);
  idle_ = false;
}

void X11IdleSource::CheckIdleTime() {
  if (!watching_ || idle_) return;
  xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
      connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
  if (!info) {
    watching_ = false;
    emit Lost(QStringLiteral("the X server stopped answering"));
    return;
  }
  const qint64 idle_ms = info->ms_since_user_input;
  std::free(info);
  if (idle_ms < timeout_ms_) {
    // Example: a timeout of 300000 ms and an idle time of 120000 ms sets the wake-up 180000 ms
    // away. There the idle time is queried again, since input in between resets it.
    wake_.start(static_cast<int>(timeout_ms_ - idle_ms));
    return;
  }
  idle_ = true;
  SelectRawInput(true);
  emit Idle();
}

void X11IdleSource::SelectRawInput(bool on) {
  struct {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } mask;
  mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
  // mask_len counts the 32-bit words after the head; one word holds all three raw event bits,
  // placed directly after the head by the struct.
  mask.head.mask_len = 1;
  mask.bits = on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION
                 : 0;
  // A zero mask removes the earlier selection.
  xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
  xcb_flush(connection_);
}

void X11IdleSource::ReadEvents() {
  bool input = false;
  // Every queued event is drained, since xcb may already have read several while the notifier
  // reports new socket data only.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // Masking with 0x7f drops the bit that marks events sent by SendEvent. XInput 2 events arrive
    // as generic events tagged with the extension's major opcode.
    if ((event->response_type & 0x7f) == XCB_GE_GENERIC &&
        reinterpret_cast<xcb_ge_generic_event_t*>(event)->extension == xinput_opcode_) {
      input = true;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_)) {
    readable_->setEnabled(false);
    watching_ = false;
    emit Lost(QStringLiteral("the X server closed the connection"));
    return;
  }
  if (!input || !idle_) return;
  idle_ = false;
  SelectRawInput(false);
  // Input has just reset the server's idle time to near zero, so the next check waits a full
  // timeout.
  wake_.start(timeout_ms_);
  emit Active();
}

}  // namespace idle
