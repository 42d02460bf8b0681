/*
 * Starts Xvfb as a child process, learns the display number it chose through -displayfd, and opens
 * an xcb connection of the test's own for creating, destroying and reading back windows. Running()
 * holds only once the number was parsed and that connection succeeded. The destructor closes the
 * connection before stopping the server. Free helpers build a saver's environment, poll a
 * condition, and judge whether part of a screenshot is mostly one colour.
 */
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

namespace desktop {

XvfbServer::XvfbServer(int width, int height, const QStringList& extra_args) {
  QStringList args = {
      "-displayfd", "1",   "-screen", "0", QString("%1x%2x24").arg(width).arg(height),
      "-nolisten",  "tcp", "-noreset"};  // no reset: it drops a client connecting meanwhile
  args += extra_args;
  // Separate channels keep the display number on stdout apart from stderr, which the error message
  // below reads.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start("Xvfb", args);
  if (!process_.waitForStarted(10000)) {
    error_ = "Xvfb cannot be started: " + process_.errorString();
    return;
  }
  // Xvfb writes its display number to the given descriptor once it accepts clients.
  QByteArray line;
  QElapsedTimer clock;
  clock.start();
  // A one-second wait that times out ends the loop only if Xvfb has exited; otherwise polling goes
  // on until a newline arrives or 30 s pass.
  while (!line.contains('\n') && clock.elapsed() < 30000) {
    if (!process_.waitForReadyRead(1000) && process_.state() != QProcess::Running) break;
    line += process_.readAllStandardOutput();
  }
  bool ok = false;
  // Output such as "99\n" trims to 99 and gives display ":99"; empty or partial output fails the
  // conversion.
  const int number = line.trimmed().toInt(&ok);
  if (!ok) {
    error_ =
        "Xvfb did not report a display: " + QString::fromLocal8Bit(process_.readAllStandardError());
    return;
  }
  display_ = QString(":%1").arg(number);
  connection_ = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection_)) {
    error_ = "cannot connect to " + display_;
    // Clearing the display makes Running() false; connection_ stays set, so the destructor still
    // disconnects it.
    display_.clear();
  }
}

XvfbServer::~XvfbServer() {
  if (connection_) xcb_disconnect(connection_);
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    // Terminate first, kill after 5 s without an exit, then wait again so the killed process is
    // reaped.
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
}

xcb_window_t XvfbServer::Root() const {
  // Always the first screen in the setup, even when extra arguments add more screens.
  return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

xcb_window_t XvfbServer::CreateWindow(int x, int y, int width, int height) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  // Values follow the mask's bit order: the background pixel comes before override-redirect.
  const uint32_t values[] = {screen->black_pixel, 1 /* override redirect */};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection_, window);
  // A round trip: the window exists and is mapped before anyone is told its id.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return window;
}

void XvfbServer::DestroyWindow(xcb_window_t window) {
  xcb_destroy_window(connection_, window);
  // The round trip makes sure the server has processed the destroy before this returns.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

QImage XvfbServer::Grab(xcb_window_t window) {
  auto* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  if (!geometry) return {};
  const int w = geometry->width, h = geometry->height;
  free(geometry);
  auto* reply = xcb_get_image_reply(
      connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, w, h, ~0u),
      nullptr);
  if (!reply) return {};
  // Depth 24 with 32 bits per pixel, blue first: Qt's RGB32 on a little-endian machine.
  const QImage view(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32);
  // The view borrows the reply's buffer, which is freed next, so a deep copy is returned.
  QImage copy = view.copy();
  free(reply);
  return copy;
}

QProcessEnvironment SaverEnvironment(const QString& display, const QString& root) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.remove("XSCREENSAVER_WINDOW");
  env.remove("QT_SCALE_FACTOR");
  return env;
}

bool WaitFor(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limit_ms) {
    if (done()) return true;
    QThread::msleep(50);
  }
  // One last check after the deadline, so a limit of 0 still checks once.
  return done();
}

bool MostlyColour(const QImage& image, const QRect& rect, QRgb color) {
  const QRect r = rect.intersected(image.rect());
  if (r.isEmpty()) return false;
  int hits = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const bool near = std::abs(qRed(p) - qRed(color)) < 24 &&
                        std::abs(qGreen(p) - qGreen(color)) < 24 &&
                        std::abs(qBlue(p) - qBlue(color)) < 24;
      hits += near;
    }
  }
  // At least 90 percent in integer arithmetic: a 400 x 300 rect needs 108000 matching pixels.
  return hits * 10 >= r.width() * r.height() * 9;
}

}  // namespace desktop
