/*
 * Drives a separate Flash helper program over its standard input and output. Start launches it and
 * waits for a "loaded" or "error …" line. Each Next call writes one "frame" request, expects a
 * "frame N" header whose N equals width × height × 4, then reads exactly N raw RGBA bytes.
 * ReadLine serves both for text replies, and the destructor ends the helper by closing its input.
 */
#include "export/FlashCapture.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <cstring>

namespace showexport {
namespace {

// Loading compiles the player's WebAssembly first: seconds on a slow machine.
constexpr int kLoadTimeoutMs = 60000;
// One frame is drawn and read back in well under a second; a helper that says nothing for
// this long has hung.
constexpr int kFrameTimeoutMs = 20000;

}  // namespace

FlashCapture::~FlashCapture() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.closeWriteChannel();  // the helper quits at the end of its input
  // The helper gets 5 s to exit on its own once its input closes; only then is it killed, and the
  // second wait lets the kill take effect.
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

base::Result<std::unique_ptr<FlashCapture>> FlashCapture::Start(const std::string& player_dir,
                                                                const std::string& movie, int width,
                                                                int height, int fps) {
  using Started = base::Result<std::unique_ptr<FlashCapture>>;
  std::unique_ptr<FlashCapture> c(new FlashCapture());
  c->width_ = width;
  c->height_ = height;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // No display is needed, nor wanted: nothing may flash up on the user's screen.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  c->process_.setProcessEnvironment(env);
  c->process_.setProcessChannelMode(QProcess::SeparateChannels);
  c->process_.setStandardErrorFile(QProcess::nullDevice());
  const QString dir = QString::fromStdString(player_dir);
  c->process_.start(
      dir + QStringLiteral("/slidesaver-flashhost"),
      {QStringLiteral("--player"), dir, QStringLiteral("--movie"), QString::fromStdString(movie),
       QStringLiteral("--size"), QStringLiteral("%1x%2").arg(width).arg(height),
       QStringLiteral("--capture"), QString::number(fps)});
  if (!c->process_.waitForStarted(kFrameTimeoutMs))
    return Started::Error("the Flash player does not start");
  QDeadlineTimer deadline(kLoadTimeoutMs);
  // Lines other than "loaded" or "error …" are skipped. An empty line with the helper still
  // running is a timed-out wait, so the loop goes on until the load deadline; with the helper gone
  // it ends the wait at once.
  while (!deadline.hasExpired()) {
    const QByteArray line = c->ReadLine(static_cast<int>(deadline.remainingTime()));
    if (line == "loaded") return c;
    if (line.startsWith("error"))
      return Started::Error("the Flash player cannot play it: " + line.mid(6).toStdString());
    if (line.isEmpty() && c->process_.state() == QProcess::NotRunning) break;
  }
  return Started::Error("the Flash player did not load it");
}

QByteArray FlashCapture::ReadLine(int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  // Waits in slices of at most 1000 ms, so a helper that exits is noticed within a second even
  // under a long deadline; the line comes back trimmed of its newline.
  while (!process_.canReadLine()) {
    if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) return {};
    process_.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
  }
  return process_.readLine().trimmed();
}

base::Status FlashCapture::Next(gfx::Bitmap32* frame) {
  process_.write("frame\n");
  const QByteArray line = ReadLine(kFrameTimeoutMs);
  // At 4 bytes a pixel, 640 × 480 gives 1228800, so the header must read "frame 1228800"; any
  // other reply counts as a dead helper unless it is an error line.
  const qint64 bytes = static_cast<qint64>(width_) * height_ * 4;
  if (!line.startsWith("frame ") || line.mid(6).toLongLong() != bytes) {
    return base::Status::Error(line.startsWith("error")
                                   ? "the Flash player failed: " + line.mid(6).toStdString()
                                   : "the Flash player stopped giving frames");
  }
  QByteArray pixels;
  QDeadlineTimer deadline(kFrameTimeoutMs);
  // A silent second with the helper still running just loops again; the loop ends on the full
  // payload, the frame deadline or the helper's exit.
  while (pixels.size() < bytes && !deadline.hasExpired()) {
    if (process_.bytesAvailable() == 0 && !process_.waitForReadyRead(1000) &&
        process_.state() == QProcess::NotRunning)
      break;
    // Reads no more than is still missing, so bytes past this frame stay queued for the next
    // reply.
    pixels += process_.read(bytes - pixels.size());
  }
  if (pixels.size() != bytes) return base::Status::Error("the Flash player stopped giving frames");
  // RGBA from the page into our B, G, R, A order; the stage is opaque.
  frame->SetSize(width_, height_);
  const auto* in = reinterpret_cast<const uint8_t*>(pixels.constData());
  gfx::Pixel* out = frame->Bits();
  for (qint64 i = 0; i < static_cast<qint64>(width_) * height_; ++i, in += 4) {
    // The page's alpha in in[3] is ignored: RGBA bytes 10 20 30 80 (hex) become 0xFF102030.
    out[i] = 0xFF000000u | static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[1]) << 8 |
             in[2];
  }
  return base::Status::Ok();
}

}  // namespace showexport
