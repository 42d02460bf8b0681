/*
 * Starts a private Xvfb process and lets a test create windows on it and read their pixels back.
 * The constructor launches Xvfb and reads the display number it prints; Running() depends on
 * display_ being set by that step. Connection() opens one xcb connection lazily, and every window
 * and image method goes through it, so none of them works until the server has reported its
 * display. Screen() instead reads the framebuffer file Xvfb keeps in screen_dir_ when started with
 * -fbdir: it maps the file once and parses the header again on each call. MostlyColour then
 * compares a region of any such image with a colour.
 */
#include "support/XServer.h"

#include <QDeadlineTimer>
#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace testsupport {

XServer::XServer(const Options& options) {
  // "-displayfd 1" makes Xvfb pick a free display and write its number to descriptor 1, its
  // standard output, which the loop below reads; the trailing 24 in the geometry is the depth that
  // Grab and Screen both read pixels for.
  QStringList args = {"-displayfd", "1", "-screen", "0",
                      QStringLiteral("%1x%2x24").arg(options.width).arg(options.height),
                      "-nolisten", "tcp",
                      // Without it the server resets when its last client goes, and a
                      // client connecting just then is dropped.
                      "-noreset"};
  // The framebuffer file is asked for only when the options want it and the temporary folder
  // exists; otherwise Screen() finds no file and returns a null image.
  if (options.shared_screen && screen_dir_.isValid()) args << "-fbdir" << screen_dir_.path();
  // Extra arguments come after the defaults above.
  args += options.extra_arguments;
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start(QStringLiteral("Xvfb"), args);
  // On failure error_ is set and display_ stays empty, so Running() is false and Connection()
  // never tries.
  if (!process_.waitForStarted(kStartTimeoutMs)) {
    error_ = QStringLiteral("Xvfb cannot be started: ") + process_.errorString();
    return;
  }
  // Xvfb writes its display number to the given descriptor once it accepts clients.
  QDeadlineTimer deadline(kStartTimeoutMs);
  QByteArray line;
  // Gathers output until a whole line has arrived or the start timeout runs out.
  while (!line.contains('\n') && !deadline.hasExpired()) {
    // A 200 ms wait that times out is fine while Xvfb still runs; once it has exited no more
    // output can come, so the loop stops.
    if (!process_.waitForReadyRead(200) && process_.state() != QProcess::Running) break;
    line += process_.readAllStandardOutput();
  }
  bool ok = false;
  // trimmed() drops the newline; an empty or cut-off line leaves ok false, and stderr is then kept
  // as the reason.
  const int number = line.trimmed().toInt(&ok);
  if (!ok) {
    error_ = QStringLiteral("Xvfb did not report a display: ") +
             QString::fromLocal8Bit(process_.readAllStandardError());
    return;
  }
  display_ = QStringLiteral(":%1").arg(number);
}

// The test's connection is closed before the server goes; the server gets a polite terminate first
// and is killed only if it has not exited within 5 s.
XServer::~XServer() {
  if (connection_) xcb_disconnect(connection_);
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
}

xcb_connection_t* XServer::Connection() {
  // A failed attempt leaves connection_ null, so a later call tries again.
  if (connection_ || !Running()) return connection_;
  // xcb_connect hands back a connection object even when it fails; the error is read from that
  // object, which must still be freed with xcb_disconnect.
  connection_ = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection_)) {
    error_ = QStringLiteral("cannot connect to ") + display_;
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
  return connection_;
}

xcb_window_t XServer::Root() {
  if (!Connection()) return 0;
  // The root window of the server's first screen.
  return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

xcb_window_t XServer::CreateWindow(int x, int y, int width, int height) {
  if (!Connection()) return 0;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  // The values follow the bit order of the mask below, back pixel before override redirect;
  // override redirect keeps a window manager from moving or decorating the window.
  const uint32_t values[] = {screen->black_pixel, 1 /* override redirect */};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection_, window);
  // A round trip: the window exists and is mapped before anyone is told its id.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return window;
}

void XServer::DestroyWindow(xcb_window_t window) {
  if (!Connection()) return;
  xcb_destroy_window(connection_, window);
  // The same round trip, so the window is gone when this returns.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

int XServer::MappedChildren(xcb_window_t parent) {
  xcb_connection_t* c = Connection();
  if (!c) return -1;
  // A null reply, for instance for an unknown window, gives -1.
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
  if (!tree) return -1;
  int mapped = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    // One round trip per child; a child whose attributes cannot be read is counted as not mapped.
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) ++mapped;
    free(attributes);
  }
  free(tree);
  return mapped;
}

QImage XServer::Grab(xcb_window_t window) {
  if (!Connection() || window == 0) return {};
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
  // The view points into the reply's memory, which is freed on the next line, so the pixels are
  // copied first.
  QImage copy = view.copy();
  free(reply);
  return copy;
}

QImage XServer::Screen() {
  // The file is opened and mapped once; later calls read the same mapping and so see what the
  // server has drawn since.
  if (!screen_file_.isOpen()) {
    screen_file_.setFileName(screen_dir_.path() + QStringLiteral("/Xvfb_screen0"));
    if (!screen_file_.open(QIODevice::ReadOnly)) return {};
    map_ = screen_file_.map(0, screen_file_.size());
  }
  // At least 100 bytes, so header fields 0 to 19 (80 bytes) can be read.
  if (!map_ || screen_file_.size() < 100) return {};
  // An XWD file: a header of big-endian 32-bit fields, a colour map, then the pixels.
  auto field = [this](int i) { return qFromBigEndian<quint32>(map_ + 4 * i); };
  const quint32 header = field(0), width = field(4), height = field(5), bpp = field(11),
                stride = field(12), colours = field(19);
  // Each colour map entry takes 12 bytes: a 100-byte header with 256 entries puts the pixels at
  // 100 + 3072 = 3172.
  const qint64 offset = header + qint64{colours} * 12;
  // For 1024x768 with a stride of 4096 the file must hold offset + 3,145,728 bytes, or the image
  // is refused.
  if (bpp != 32 || offset + qint64{stride} * height > screen_file_.size()) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (quint32 y = 0; y < height; ++y) {
    // Only width * 4 bytes of each row are copied, so any padding at the end of a stride is
    // skipped.
    std::memcpy(image.scanLine(static_cast<int>(y)), map_ + offset + qint64{stride} * y, width * 4);
  }
  return image;
}

bool MostlyColour(const QImage& image, const QRect& rect, QRgb color) {
  // The rectangle is clipped to the image; one lying wholly outside gives false.
  const QRect r = rect.intersected(image.rect());
  if (r.isEmpty()) return false;
  int hits = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Each channel must be less than 24 away from the wanted colour's.
      const bool near = std::abs(qRed(p) - qRed(color)) < 24 &&
                        std::abs(qGreen(p) - qGreen(color)) < 24 &&
                        std::abs(qBlue(p) - qBlue(color)) < 24;
      hits += near;
    }
  }
  // At least nine pixels in ten must match: a 10x10 rectangle needs 90 hits.
  return hits * 10 >= r.width() * r.height() * 9;
}

}  // namespace testsupport
