// demomedia OUTDIR: draws the pictures and makes the sounds of the demo show in OUTDIR.
// Slides are landscapes of gradients and shapes, in JPEG, PNG and BMP (no text of their
// own: the captions are the show's only text), plus GIF animation frames (assembled by the
// demo script), a grey mask, a logo, a tune and a chime.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

#include "DemoSounds.h"

namespace {

QImage Landscape(int w, int h, QColor sky_top, QColor sky_bottom, QColor hills, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, sky_top);
  sky.setColorAt(1, sky_bottom);
  p.fillRect(img.rect(), sky);
  // A sun.
  QRadialGradient sun(w * (0.2 + 0.1 * (seed % 5)), h * 0.3, h * 0.18);
  sun.setColorAt(0, QColor(255, 250, 210));
  sun.setColorAt(0.6, QColor(255, 220, 120, 200));
  sun.setColorAt(1, QColor(255, 200, 100, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(w * (0.2 + 0.1 * (seed % 5)), h * 0.3), h * 0.18, h * 0.18);
  // Rolling hills in three layers.
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath path;
    path.moveTo(0, h);
    for (int x = 0; x <= w; x += 8) {
      const double y = h * (0.55 + 0.12 * layer) +
                       h * 0.06 * std::sin((x + seed * 97 + layer * 211) / (w / (3.0 + layer)));
      path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    p.setBrush(hills.darker(100 + 30 * layer));
    p.drawPath(path);
  }
  return img;
}

QImage Pattern(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor::fromHsv((seed * 53) % 360, 90, 60));
  for (int i = 0; i < 40; ++i) {
    const QColor c = QColor::fromHsv((seed * 53 + i * 9) % 360, 200, 240, 170);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    const double r = h * (0.05 + 0.01 * ((i * 7 + seed) % 9));
    p.drawEllipse(QPointF(w * (((i * 37 + seed * 13) % 100) / 100.0),
                          h * (((i * 61 + seed * 29) % 100) / 100.0)),
                  r, r);
  }
  return img;
}

bool SaveBytes(const QByteArray& bytes, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "demomedia: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool Save(const QImage& img, const QString& path) {
  if (!img.save(path)) {
    std::fprintf(stderr, "demomedia: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: demomedia OUTDIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) return 1;
  bool ok = true;
  ok &= Save(
      Landscape(1600, 1000, QColor(40, 90, 200), QColor(250, 180, 120), QColor(60, 140, 70), 1),
      out.filePath("morning.jpg"));
  ok &= Save(Landscape(1200, 900, QColor(10, 20, 60), QColor(150, 60, 120), QColor(40, 40, 90), 2),
             out.filePath("dusk.png"));
  ok &= Save(
      Landscape(1000, 700, QColor(120, 200, 255), QColor(230, 250, 255), QColor(200, 170, 90), 3),
      out.filePath("dunes.bmp"));
  ok &= Save(Pattern(1400, 900, 4), out.filePath("bubbles.jpg"));
  ok &= Save(Landscape(2400, 1600, QColor(0, 60, 90), QColor(90, 200, 210), QColor(20, 90, 60), 5),
             out.filePath("large.jpg"));
  // Animation frames: a ball bouncing across a pattern.
  for (int f = 0; f < 12; ++f) {
    QImage frame = Pattern(400, 300, 7);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 40));
    p.setPen(QPen(Qt::black, 3));
    const double x = 40 + f * 28.0;
    const double y = 260 - 200 * std::abs(std::sin(f * M_PI / 6));
    p.drawEllipse(QPointF(x, y), 30, 30);
    ok &= Save(frame, out.filePath(QString("anim-%1.png").arg(f, 2, 10, QChar('0'))));
  }
  // A soft oval mask: white shows the picture, black hides it.
  QImage mask(512, 512, QImage::Format_RGB32);
  mask.fill(Qt::black);
  {
    QPainter p(&mask);
    QRadialGradient g(256, 256, 256);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.75, Qt::white);
    g.setColorAt(1, Qt::black);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(256, 256), 256, 256);
  }
  ok &= Save(mask, out.filePath("oval-mask.png"));
  // A logo on magenta, which the package names as its transparent colour.
  QImage logo(220, 70, QImage::Format_RGB32);
  logo.fill(QColor(255, 0, 255));
  {
    QPainter p(&logo);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(QPen(QColor(255, 200, 0), 3));
    p.drawRoundedRect(QRectF(4, 4, 212, 62), 12, 12);
    p.setFont(QFont("DejaVu Sans", 22, QFont::Bold));
    p.setPen(QColor(255, 200, 0));
    p.drawText(logo.rect(), Qt::AlignCenter, "slidesaver");
  }
  ok &= Save(logo, out.filePath("logo.bmp"));
  QImage preview =
      Landscape(152, 112, QColor(40, 90, 200), QColor(250, 180, 120), QColor(60, 140, 70), 1);
  ok &= Save(preview, out.filePath("preview.bmp"));
  ok &= SaveBytes(demomedia::TuneMidi(), out.filePath("tune.mid"));
  ok &= SaveBytes(demomedia::ChimeWav(), out.filePath("chime.wav"));
  return ok ? 0 : 1;
}
