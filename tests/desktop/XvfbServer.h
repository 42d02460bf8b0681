#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace desktop {

// A private X server for one test: Xvfb on a display number it picks itself (-displayfd),
// so tests running side by side never meet. Stopped by its process id on destruction.
class XvfbServer {
 public:
  XvfbServer(int width, int height, const QStringList& extra_args = {});
  ~XvfbServer();

  bool Running() const { return !display_.isEmpty(); }
  QString Display() const { return display_; }
  const QString& Error() const { return error_; }

  // A connection of the test's own (for creating, destroying and reading windows).
  xcb_connection_t* Connection() const { return connection_; }
  xcb_window_t Root() const;

  // A mapped top-level window with a black background; 0 on failure.
  xcb_window_t CreateWindow(int x, int y, int width, int height);
  void DestroyWindow(xcb_window_t window);
  // The window's pixels as the screen shows them (the root: the whole screen).
  QImage Grab(xcb_window_t window);

 private:
  QProcess process_;
  QString display_;
  QString error_;
  xcb_connection_t* connection_ = nullptr;
};

// What a saver process started by a test needs: its own temporary, settings and runtime
// folders under `root`, the display, and Qt's X11 platform.
QProcessEnvironment SaverEnvironment(const QString& display, const QString& root);

// Polls `done` for up to `limit_ms` while the saver keeps running; true once it holds.
bool WaitFor(const std::function<bool()>& done, int limit_ms);

// True when most pixels of `rect` in `image` are `color` (within a small tolerance).
bool MostlyColour(const QImage& image, const QRect& rect, QRgb color);

}  // namespace desktop
