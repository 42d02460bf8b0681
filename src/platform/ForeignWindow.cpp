/*
 * Talks XCB on the connection from X11Connection to query another program's window size, clear its
 * input shape, and watch for its destruction. ForeignWindowWatch registers itself as a Qt native
 * event filter and adds StructureNotify to this client's event mask on the window. It then reacts
 * to a DestroyNotify for that id by queuing Gone on its context_ object. Because the queued calls
 * target context_, they are dropped if the watch is destroyed first, and fired_ lets on_gone run
 * at most once.
 */
#include "platform/ForeignWindow.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/X11Connection.h"

namespace platform {
namespace {

// XCB replies are malloc'd, so the unique_ptr frees them on every return path.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace

bool HasX11Connection() { return X11Connection() != nullptr; }

std::optional<QSize> ForeignWindowSize(uint64_t window_id) {
  xcb_connection_t* c = X11Connection();
  if (!c) return std::nullopt;
  const auto window = static_cast<xcb_window_t>(window_id);
  XcbReply<xcb_get_geometry_reply_t> reply(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  if (!reply) return std::nullopt;
  return QSize(reply->width, reply->height);
}

bool MakeWindowIgnoreInput(uint64_t window_id) {
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  // Without the SHAPE extension on the server no input region can be set.
  if (!shape || !shape->present) return false;
  // No rectangles: the input region is empty (the picture is untouched).
  const xcb_void_cookie_t cookie = xcb_shape_rectangles_checked(
      c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
      static_cast<xcb_window_t>(window_id), 0, 0, 0, nullptr);
  // The checked request makes xcb_request_check wait for the server's answer; a returned error
  // must be freed here.
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::free(error);
    return false;
  }
  return true;
}

ForeignWindowWatch::ForeignWindowWatch(uint64_t window_id, std::function<void()> on_gone)
    : window_id_(window_id), on_gone_(std::move(on_gone)) {}

ForeignWindowWatch::~ForeignWindowWatch() {
  // With the application already gone there is no filter list left to remove from.
  if (installed_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

bool ForeignWindowWatch::Start() {
  xcb_connection_t* c = X11Connection();
  // A second Start, or one without a connection, does nothing and returns false.
  if (!c || installed_) return false;
  const auto window = static_cast<xcb_window_t>(window_id_);
  // The filter goes in first so that a destruction right after the request is not missed.
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
  // Event masks are per client: keep whatever this connection already asked of the window.
  XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
      &std::free);
  // An attributes query that fails is taken as a vanished window; Gone is queued so on_gone runs
  // after Start has returned.
  if (!attributes) {
    QTimer::singleShot(0, &context_, [this] { Gone(); });
    return false;
  }
  // ORing in the current mask keeps events this client already selected, since setting
  // XCB_CW_EVENT_MASK replaces the whole mask.
  const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_void_cookie_t cookie =
      xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::free(error);
    QTimer::singleShot(0, &context_, [this] { Gone(); });
    return false;
  }
  return true;
}

bool ForeignWindowWatch::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // Masking with 0x7f clears the bit that marks a synthetic (sent) event, so both kinds match.
  if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
    const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (destroy->window == static_cast<xcb_window_t>(window_id_)) {
      // Not from inside the event reader: the handler closes windows.
      QTimer::singleShot(0, &context_, [this] { Gone(); });
    }
  }
  // Returning false leaves the event to Qt's normal handling as well.
  return false;
}

void ForeignWindowWatch::Gone() {
  // A failed Start and a later DestroyNotify can both queue Gone; only the first one reaches
  // on_gone.
  if (fired_) return;
  fired_ = true;
  if (on_gone_) on_gone_();
}

}  // namespace platform
