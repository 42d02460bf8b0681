// A saver whose first slide is a Flash movie, run as a real process on a private X server:
// the movie's first frame shows, and once the movie has stopped the next slide follows by
// itself; the mouse over the movie ends the saver when moving the mouse should, and a right
// click over it does nothing. The run-time's trace marks the steps.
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

TEST(FlashSlideShowTest, HelperGetsReadyWhileThePictureBeforeTheMovieShows) {
  testsupport::EnsureQtApplication();
  testsupport::Xvfb x(QStringLiteral("1024x768x24"));
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
  QTemporaryDir dir;
  package::PackageDescription d;
  d.strings.Title = "Flash after a picture";
  d.trailer.Seconds = 60;
  d.trailer.Mute = true;
  d.trailer.AllowPresentation = true;
  package::SlideEntry picture;
  picture.record.FileExt = ".PNG";
  picture.record.Duration = 4;
  picture.media.bytes = Bytes(Png(Qt::yellow));
  d.slides.push_back(picture);
  testsupport::SwfMovie m;
  package::SlideEntry movie;
  movie.record.FileExt = ".SWF";
  movie.record.Duration = -1;
  movie.record.SizeMode = 2;
  movie.media.bytes = Bytes(testsupport::WriteSwf(m));
  d.slides.push_back(movie);
  const std::string saver = dir.filePath("show.exe").toStdString();
  ASSERT_TRUE(package::WriteSaver(SLIDESAVER_BINARY_DIR "/src/slidesaver", saver, d).ok());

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
  run.waitForStarted(10000);
  QDeadlineTimer deadline(150000);
  QString text;
  while (!deadline.hasExpired() && run.state() != QProcess::NotRunning) {
    text = ReadText(trace);
    if (text.contains("flash movie shown")) break;
    QThread::msleep(200);
  }
  // One helper, started while the picture showed, plays the movie.
  const qsizetype prepared = text.indexOf("flash helper prepare");
  const qsizetype slide = text.indexOf("flash slide start");
  EXPECT_GE(prepared, 0) << text.toStdString();
  EXPECT_GT(slide, prepared) << text.toStdString();
  EXPECT_GT(text.indexOf("flash movie shown"), slide) << text.toStdString();
  EXPECT_EQ(text.count("flash helper prepare"), 1) << text.toStdString();
  EXPECT_EQ(text.count("flash helper start"), 0) << text.toStdString();
  run.terminate();
  if (!run.waitForFinished(10000)) run.kill();
  run.waitForFinished(5000);
}

// The saver in screen saver mode with one looping movie in the middle of the screen, the
// pointer over the movie once its first frame shows.
class MovieUnderTheMouse {
 public:
  explicit MovieUnderTheMouse(bool exit_mouse_move) {
    package::PackageDescription d;
    d.strings.Title = "Flash mouse";
    d.trailer.Seconds = 60;
    d.trailer.Mute = true;
    d.trailer.ExitMouseMove = exit_mouse_move;
    d.trailer.ExitMouseButton = false;
    d.trailer.ExitKeyboard = false;
    testsupport::SwfMovie m;
    m.stop_at_end = false;
    package::SlideEntry movie;
    movie.record.FileExt = ".SWF";
    movie.record.Duration = -2;
    movie.record.SizeMode = 2;  // 320 x 240 in the middle
    movie.media.bytes = Bytes(testsupport::WriteSwf(m));
    d.slides.push_back(movie);
    const std::string saver = dir_.filePath("show.scr").toStdString();
    written_ = package::WriteSaver(SLIDESAVER_BINARY_DIR "/src/slidesaver", saver, d).ok();

    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SLIDESAVER_TRACE", dir_.filePath("trace.txt"));
    env_.insert("XDG_RUNTIME_DIR", dir_.path());
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    run_.setProcessEnvironment(env_);
    run_.setProcessChannelMode(QProcess::ForwardedChannels);
    if (written_ && !x_.Display().isEmpty()) {
      run_.start(QString::fromStdString(saver), {"/s"});
      run_.waitForStarted(10000);
    }
  }
  ~MovieUnderTheMouse() {
    if (run_.state() != QProcess::NotRunning) run_.kill();
    run_.waitForFinished(5000);
  }

  // True once the movie's first frame is on screen.
  bool WaitForMovie() {
    QDeadlineTimer deadline(150000);
    while (!deadline.hasExpired() && run_.state() != QProcess::NotRunning) {
      if (Trace().find("flash movie shown") != std::string::npos) return true;
      QThread::msleep(200);
    }
    return false;
  }
  void Xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xdotool", args);
    p.waitForFinished(10000);
  }
  QImage Screenshot() {
    QProcess import;
    import.setProcessEnvironment(env_);
    import.start("import", {"-window", "root", "png:-"});
    import.waitForFinished(30000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
  }
  std::string Trace() const { return ReadText(dir_.filePath("trace.txt")).toStdString(); }

  testsupport::Xvfb x_{QStringLiteral("1024x768x24")};
  QTemporaryDir dir_;
  QProcessEnvironment env_;
  QProcess run_;
  bool written_ = false;
};

TEST(FlashSlideShowTest, MovingTheMouseOverTheMovieEndsTheSaver) {
  testsupport::EnsureQtApplication();
  MovieUnderTheMouse saver(true);
  ASSERT_FALSE(saver.x_.Display().isEmpty()) << "Xvfb did not start";
  ASSERT_TRUE(saver.written_);
  ASSERT_TRUE(saver.WaitForMovie()) << saver.Trace();
  ASSERT_EQ(saver.run_.state(), QProcess::Running);
  // Well inside the movie's panel (352..672 x 264..504), in steps as a hand moves.
  for (const char* to : {"520 390", "540 400", "560 410", "580 420"}) {
    saver.Xdotool(QString("mousemove %1").arg(to).split(' '));
    QThread::msleep(100);
  }
  EXPECT_TRUE(saver.run_.waitForFinished(20000)) << saver.Trace();
}

TEST(FlashSlideShowTest, RightClickOverTheMovieDoesNothing) {
  testsupport::EnsureQtApplication();
  MovieUnderTheMouse saver(false);
  ASSERT_FALSE(saver.x_.Display().isEmpty()) << "Xvfb did not start";
  ASSERT_TRUE(saver.written_);
  ASSERT_TRUE(saver.WaitForMovie()) << saver.Trace();
  // Above the moving square, where a menu would open.
  saver.Xdotool({"mousemove", "400", "280"});
  saver.Xdotool({"click", "3"});
  QThread::msleep(1500);
  EXPECT_EQ(saver.run_.state(), QProcess::Running) << saver.Trace();
  const QImage shot = saver.Screenshot();
  ASSERT_FALSE(shot.isNull());
  const QColor background = testsupport::SwfMovie().background;
  for (const QPoint p : {QPoint(410, 290), QPoint(450, 300), QPoint(480, 320)}) {
    const QRgb c = shot.pixel(p);
    EXPECT_LT(std::abs(qRed(c) - background.red()) + std::abs(qGreen(c) - background.green()) +
                  std::abs(qBlue(c) - background.blue()),
              48)
        << "at " << p.x() << "," << p.y() << ": " << std::hex << c;
  }
}

}  // namespace
