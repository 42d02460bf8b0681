// A presentation whose first slide is a video clip, run as a real process on a private X
// server: the clip's moving picture fills a panel of the sizing mode's place and size over
// the backdrop, and once the clip has ended the next slide follows by itself and the clip's
// file is gone.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/TestMedia.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool IsBlack(QRgb p) { return qRed(p) < 24 && qGreen(p) < 24 && qBlue(p) < 24; }

// The smallest rectangle holding every pixel that is not black.
QRect PictureBounds(const QImage& shot) {
  QRect bounds;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (!IsBlack(shot.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

int DifferingPixels(const QImage& a, const QImage& b, const QRect& rect) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  }
  return n;
}

TEST(VideoSlideShowTest, TheClipPlaysInItsPanelAndTheNextSlideFollows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clip = dir.filePath("clip.mp4");
  QString error;
  // Long enough to be still playing when a loaded machine (or a sanitizer build) gets to
  // look at it.
  ASSERT_TRUE(testsupport::EncodeClip(clip, "x264enc ! mp4mux", 5.0, 320, 240, &error))
      << error.toStdString();

  // Black backdrop; the clip in mode 2 (its own size, centred), then a yellow picture that
  // covers the screen. Only the clip's end can bring that picture within a minute.
  package::PackageDescription d =
      testsupport::SlidesPackage({testsupport::Plain(Qt::yellow, 1024, 768)}, 60);
  package::SlideEntry video;
  video.record.FileExt = ".MP4";
  video.record.SizeMode = 2;
  video.media.bytes = testsupport::ReadFileBytes(clip);
  d.slides.insert(d.slides.begin(), video);
  const QString saver = dir.filePath("show.exe");
  ASSERT_TRUE(testsupport::WriteSaverFile(saver, d));

  testsupport::XServer x(1024, 768);
  ASSERT_TRUE(x.Running()) << x.Error().toStdString();
  const QString trace = dir.filePath("trace.txt");
  QProcessEnvironment env = testsupport::SaverEnvironment(x.Display(), dir.path());
  env.insert("SLIDESAVER_TRACE", trace);
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(saver, {});

  ASSERT_TRUE(
      testsupport::WaitUntil([&] { return ReadText(trace).contains("video frame shown"); }, 60000))
      << ReadText(trace).toStdString();
  // 320 x 240 on 1024 x 768 in mode 2: a 321 x 241 panel in the middle.
  const QRect panel(352, 264, 321, 241);
  QImage first;
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        first = x.Grab(x.Root());
        const QRect bounds = PictureBounds(first);
        return std::abs(bounds.left() - panel.left()) <= 2 &&
               std::abs(bounds.top() - panel.top()) <= 2 &&
               std::abs(bounds.right() - panel.right()) <= 2 &&
               std::abs(bounds.bottom() - panel.bottom()) <= 2;
      },
      20000))
      << "picture at " << PictureBounds(first).x() << "," << PictureBounds(first).y() << " "
      << PictureBounds(first).width() << "x" << PictureBounds(first).height();
  QImage later;
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        later = x.Grab(x.Root());
        return DifferingPixels(first, later, panel) > panel.width() * panel.height() / 20;
      },
      20000));
  EXPECT_GT(DifferingPixels(first, later, panel), panel.width() * panel.height() / 20)
      << "the picture does not move";

  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        return testsupport::MostlyColour(x.Grab(x.Root()), QRect(100, 100, 824, 568),
                                         qRgb(255, 255, 0));
      },
      30000))
      << ReadText(trace).toStdString();
  const QString text = ReadText(trace);
  EXPECT_GE(text.indexOf("load slide 1", text.indexOf("video frame shown")), 0)
      << text.toStdString();
  for (const QString& name : testsupport::FilesIn(dir.filePath("runtime/slidesaver"))) {
    EXPECT_FALSE(name.endsWith(".MP4", Qt::CaseInsensitive)) << name.toStdString();
  }

  run.terminate();
  if (!run.waitForFinished(10000)) run.kill();
  run.waitForFinished(5000);
}

}  // namespace
}  // namespace desktop
