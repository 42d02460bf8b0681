#pragma once

#include <xcb/xcb.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A private X server for one test: Xvfb on a display number it picks itself (-displayfd),
// so tests running side by side never share a screen. Stopped by its process id when it
// goes.
class XServer {
 public:
  // How long the server may take to say its display number.
  static constexpr int kStartTimeoutMs = 20000;

  struct Options {
    int width = 1024;
    int height = 768;
    // More server options, e.g. "-ac" (no access control) or "-r" (no key auto-repeat).
    QStringList extra_arguments;
    // The screen is also a file that Screen() reads without a round trip to the server,
    // quickly enough to catch a picture that shows for a few milliseconds.
    bool shared_screen = false;
  };

  XServer() : XServer(Options{}) {}
  XServer(int width, int height, const QStringList& extra_arguments = {})
      : XServer(Options{width, height, extra_arguments}) {}
  explicit XServer(const Options& options);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return !display_.isEmpty(); }
  // ":N", or empty when the server did not start (Error() says why).
  const QString& Display() const { return display_; }
  const QString& Error() const { return error_; }

  // A connection of the test's own (for creating, destroying and reading windows), made at
  // the first call; null when it cannot be made.
  xcb_connection_t* Connection();
  xcb_window_t Root();

  // A mapped top-level window with a black background; 0 on failure.
  xcb_window_t CreateWindow(int x, int y, int width, int height);
  void DestroyWindow(xcb_window_t window);
  // How many children of `parent` are mapped and viewable (the root's: the top-level
  // windows on screen); -1 when the server cannot say.
  int MappedChildren(xcb_window_t parent);
  // The window's pixels as the screen shows them (the root: the whole screen).
  QImage Grab(xcb_window_t window);
  QImage Grab() { return Grab(Root()); }

  // The screen as it is now, from the shared screen file; null without one.
  QImage Screen();

 private:
  QProcess process_;
  QString display_;
  QString error_;
  xcb_connection_t* connection_ = nullptr;
  QTemporaryDir screen_dir_;
  QFile screen_file_;
  uchar* map_ = nullptr;
};

// True when most pixels of `rect` in `image` are `color` (within a small tolerance).
bool MostlyColour(const QImage& image, const QRect& rect, QRgb color);

}  // namespace testsupport
