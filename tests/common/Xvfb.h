#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

namespace testsupport {

// A private X server for one test: Xvfb picks a free display and says which. With
// `shared_screen` its screen is also a file that Screen() reads without a round trip to the
// server, quickly enough to catch a picture that shows for a few milliseconds.
class Xvfb {
 public:
  explicit Xvfb(const QString& screen = QStringLiteral("800x600x24"), bool shared_screen = false) {
    QStringList args{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    if (shared_screen && screen_dir_.isValid()) args << "-fbdir" << screen_dir_.path();
    process_.start(QStringLiteral("Xvfb"), args);
    QDeadlineTimer deadline(20000);
    while (!process_.canReadLine() && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
      process_.waitForReadyRead(200);
    }
    const QString number = QString::fromLatin1(process_.readLine()).trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + number;
  }
  ~Xvfb() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  // Empty when the server did not start.
  const QString& Display() const { return display_; }

  // The screen as it is now (32-bit pixels), from the shared screen file; null without one.
  QImage Screen() {
    if (!screen_file_.isOpen()) {
      screen_file_.setFileName(screen_dir_.path() + QStringLiteral("/Xvfb_screen0"));
      if (!screen_file_.open(QIODevice::ReadOnly)) return {};
      map_ = screen_file_.map(0, screen_file_.size());
    }
    if (!map_ || screen_file_.size() < 100) return {};
    // An XWD file: a header of big-endian 32-bit fields, a colour map, then the pixels.
    auto field = [this](int i) { return qFromBigEndian<quint32>(map_ + 4 * i); };
    const quint32 header = field(0), width = field(4), height = field(5), bpp = field(11),
                  stride = field(12), colours = field(19);
    const qint64 offset = header + qint64{colours} * 12;
    if (bpp != 32 || offset + qint64{stride} * height > screen_file_.size()) return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
      std::memcpy(image.scanLine(static_cast<int>(y)), map_ + offset + qint64{stride} * y,
                  width * 4);
    }
    return image;
  }

 private:
  QTemporaryDir screen_dir_;
  QProcess process_;
  QString display_;
  QFile screen_file_;
  uchar* map_ = nullptr;
};

}  // namespace testsupport
