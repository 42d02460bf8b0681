// A saver whose first slide is a Flash movie, run as a real process on a private X server:
// the movie's first frame shows, and once the movie has stopped the next slide follows by
// itself. The run-time's trace marks the steps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "common/QtTestApp.h"
#include "common/SwfWriter.h"
#include "common/Xvfb.h"
#include "package/format/PackageWriter.h"

namespace {

std::vector<uint8_t> Bytes(const QByteArray& b) { return {b.begin(), b.end()}; }

QByteArray Png(QColor colour) {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(FlashSlideShowTest, MovieEndsAndTheNextSlideFollows) {
  testsupport::EnsureQtApplication();
  testsupport::Xvfb x(QStringLiteral("1024x768x24"));
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
  QTemporaryDir dir;

  package::PackageDescription d;
  d.strings.Title = "Flash show";
  d.trailer.Seconds = 60;  // only the movie's end can bring the second slide this soon
  d.trailer.Mute = true;
  d.trailer.AllowPresentation = true;
  testsupport::SwfMovie m;
  m.compressed = true;
  package::SlideEntry movie;
  movie.record.FileExt = ".SWF";
  movie.record.Duration = -1;
  movie.record.SizeMode = 2;
  movie.media.bytes = Bytes(testsupport::WriteSwf(m));
  d.slides.push_back(movie);
  package::SlideEntry picture;
  picture.record.FileExt = ".PNG";
  picture.media.bytes = Bytes(Png(Qt::yellow));
  d.slides.push_back(picture);
  const std::string saver = dir.filePath("show.exe").toStdString();
  const package::Status written =
      package::WriteSaver(SLIDESAVER_BINARY_DIR "/src/slidesaver", saver, d);
  ASSERT_TRUE(written.ok()) << written.error();

  const QString trace = dir.filePath("trace.txt");
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", x.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("SLIDESAVER_TRACE", trace);
  env.insert("XDG_RUNTIME_DIR", dir.path());
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(QString::fromStdString(saver), {});

  // The movie has to show, stop, and give way to the picture.
  QDeadlineTimer deadline(150000);
  QString text;
  while (!deadline.hasExpired() && run.state() != QProcess::NotRunning) {
    text = ReadText(trace);
    const qsizetype shown = text.indexOf("flash movie shown");
    if (shown >= 0 && text.indexOf("load slide 1", shown) >= 0) break;
    QThread::msleep(200);
  }
  const qsizetype shown = text.indexOf("flash movie shown");
  EXPECT_GE(text.indexOf("flash slide start"), 0) << text.toStdString();
  EXPECT_GE(shown, 0) << text.toStdString();
  EXPECT_GE(text.indexOf("load slide 1", std::max<qsizetype>(shown, 0)), 0) << text.toStdString();

  run.terminate();
  if (!run.waitForFinished(10000)) run.kill();
  run.waitForFinished(5000);
}

}  // namespace
