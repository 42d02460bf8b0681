#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Whether the program talks to an X11 server (not so off screen or on Wayland).
bool HasX11Connection();

// The size in device pixels of another program's X11 window, or nothing when there is no
// X11 connection or no such window.
std::optional<QSize> ForeignWindowSize(uint64_t window_id);

// Gives another program's X11 window an empty input shape: the pointer passes through it
// to the window below, which gets its clicks and moves, and the keyboard never goes to it
// because the pointer rests over it. False when there is no X11 connection or no shape
// extension, or the window is gone.
bool MakeWindowIgnoreInput(uint64_t window_id);

// Calls `on_gone` once, on the main thread, when another program's X11 window is destroyed:
// the preview's or hack's host window, without which our window can never be seen again.
// Main thread only.
class ForeignWindowWatch : public QAbstractNativeEventFilter {
 public:
  ForeignWindowWatch(uint64_t window_id, std::function<void()> on_gone);
  ~ForeignWindowWatch() override;
  ForeignWindowWatch(const ForeignWindowWatch&) = delete;
  ForeignWindowWatch& operator=(const ForeignWindowWatch&) = delete;

  // Asks the X server for the window's destruction. False when there is no X11 connection
  // (nothing to watch) or the window is already gone; in the second case `on_gone` has
  // been queued as well.
  bool Start();

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  void Gone();

  uint64_t window_id_;
  std::function<void()> on_gone_;
  QObject context_;  // queued calls die with the watch
  bool installed_ = false;
  bool fired_ = false;
};

}  // namespace platform
