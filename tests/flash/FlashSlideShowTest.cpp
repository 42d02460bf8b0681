// Savers with Flash movies, run as real processes on a private X server: the movie's first
// frame shows, and once the movie has stopped the next slide follows by itself; a movie
// after a picture plays in the helper made ready during the picture; the mouse over the
// movie ends the saver when moving the mouse should, and a right click over it does
// nothing. The run-time's trace marks the steps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "package/format/PackageWriter.h"
#include "support/Application.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/SwfWriter.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace {

using testsupport::Bytes;

package::SlideEntry PictureSlide(int duration = 0) {
  package::SlideEntry picture;
  picture.record.FileExt = ".PNG";
  picture.record.Duration = duration;
  picture.media.bytes = testsupport::EncodeBytes(testsupport::Plain(Qt::yellow, 320, 240), "png");
  return picture;
}

// A 320 x 240 movie in the middle of the screen (352..672 x 264..504 on 1024 x 768).
package::SlideEntry MovieSlide(const testsupport::SwfMovie& m, int duration) {
  package::SlideEntry movie;
  movie.record.FileExt = ".SWF";
  movie.record.Duration = duration;
  movie.record.SizeMode = 2;
  movie.media.bytes = Bytes(testsupport::WriteSwf(m));
  return movie;
}

package::PackageDescription Show(const char* title) {
  package::PackageDescription d;
  d.strings.Title = title;
  d.trailer.Seconds = 60;  // only a movie's end or a slide's Duration moves the show on
  d.trailer.Mute = true;
  d.trailer.AllowPresentation = true;
  return d;
}

// A saver process on its own 1024 x 768 X server.
class SaverOnX {
 public:
  SaverOnX() {
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", x_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("SLIDESAVER_TRACE", dir_.filePath("trace.txt"));
    env_.insert("XDG_RUNTIME_DIR", dir_.path());
    env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
  }
  ~SaverOnX() {
    run_.terminate();
    if (!run_.waitForFinished(10000)) run_.kill();
    run_.waitForFinished(5000);
  }

  // Writes the saver and starts it with `args` ("/s": as a screen saver); a reason when it
  // cannot.
  std::string Start(const package::PackageDescription& d, const QStringList& args) {
    if (x_.Display().isEmpty()) return "Xvfb did not start";
    // Without arguments a saver named .exe runs as a presentation.
    const std::string saver = dir_.filePath(args.isEmpty() ? "show.exe" : "show.scr").toStdString();
    if (!testsupport::WriteSaverFile(saver, d)) return "the saver could not be written";
    run_.setProcessEnvironment(env_);
    run_.setProcessChannelMode(QProcess::ForwardedChannels);
    run_.start(QString::fromStdString(saver), args);
    return run_.waitForStarted(10000) ? std::string() : "the saver did not start";
  }
  // The trace once `done` holds for it, or the last one read when the saver ended or the
  // generous deadline of a busy machine passed.
  QString WaitForTrace(const std::function<bool(const QString&)>& done) {
    QString text;
    testsupport::WaitUntil(
        [&] {
          text = Trace();
          return done(text) || run_.state() == QProcess::NotRunning;
        },
        150000);
    return text;
  }
  QString Trace() const {
    QFile f(dir_.filePath("trace.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  void Xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start("xdotool", args);
    p.waitForFinished(10000);
  }
  // The screen now, read from the server's shared screen file: quick enough to sample often.
  QImage Screen() { return x_.Screen(); }
  QImage Screenshot() { return x_.Grab(); }

  QProcess run_;

 private:
  testsupport::XServer x_{{1024, 768, {}, /*shared_screen=*/true}};
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

bool MovieShown(const QString& trace) { return trace.contains("flash movie shown"); }

TEST(FlashSlideShowTest, MoviesEndAndTheNextSlideFollows) {
  testsupport::EnsureQtApplication();
  package::PackageDescription d = Show("Flash show");
  testsupport::SwfMovie m;
  m.compressed = true;
  d.slides.push_back(MovieSlide(m, -1));
  d.slides.push_back(MovieSlide(m, -1));
  d.slides.push_back(PictureSlide());
  SaverOnX saver;
  const std::string failure = saver.Start(d, {});
  ASSERT_EQ(failure, "");

  // Each movie has to show, stop, and give way to the next slide; the second plays in the
  // helper that played the first.
  const QString text = saver.WaitForTrace([](const QString& t) {
    const qsizetype shown = t.lastIndexOf("flash movie shown");
    return t.count("flash movie shown") >= 2 && t.indexOf("load slide 2", shown) >= 0;
  });
  EXPECT_EQ(text.count("flash slide start"), 2) << text.toStdString();
  EXPECT_EQ(text.count("flash movie shown"), 2) << text.toStdString();
  EXPECT_EQ(text.count("flash helper start"), 1) << text.toStdString();
  EXPECT_LT(text.indexOf("load slide 1"), text.lastIndexOf("flash movie shown"))
      << text.toStdString();
  EXPECT_GE(text.indexOf("load slide 2", text.lastIndexOf("flash movie shown")), 0)
      << text.toStdString();
}

TEST(FlashSlideShowTest, HelperGetsReadyWhileThePictureBeforeTheMovieShows) {
  testsupport::EnsureQtApplication();
  package::PackageDescription d = Show("Flash after a picture");
  d.slides.push_back(PictureSlide(4));
  d.slides.push_back(MovieSlide(testsupport::SwfMovie(), -1));
  SaverOnX saver;
  const std::string failure = saver.Start(d, {});
  ASSERT_EQ(failure, "");

  // One helper, started while the picture showed, plays the movie.
  const QString text = saver.WaitForTrace(MovieShown);
  const qsizetype prepared = text.indexOf("flash helper prepare");
  const qsizetype slide = text.indexOf("flash slide start");
  EXPECT_GE(prepared, 0) << text.toStdString();
  EXPECT_GT(slide, prepared) << text.toStdString();
  EXPECT_GT(text.indexOf("flash movie shown"), slide) << text.toStdString();
  EXPECT_EQ(text.count("flash helper prepare"), 1) << text.toStdString();
  EXPECT_EQ(text.count("flash helper start"), 0) << text.toStdString();
}

// A movie's Duration counts from its first frame on screen: a one-second looping movie
// as the first slide (the player starts from nothing then, which takes longer than that)
// is still seen before the next slide comes.
TEST(FlashSlideShowTest, ShortMovieIsSeenBeforeTheNextSlide) {
  testsupport::EnsureQtApplication();
  package::PackageDescription d = Show("Short movie");
  testsupport::SwfMovie m;
  m.stop_at_end = false;
  d.slides.push_back(MovieSlide(m, 1));
  d.slides.push_back(PictureSlide());
  SaverOnX saver;
  const std::string failure = saver.Start(d, {});
  ASSERT_EQ(failure, "");

  const QString text =
      saver.WaitForTrace([](const QString& t) { return t.contains("load slide 1"); });
  ASSERT_GE(text.indexOf("load slide 1"), 0) << text.toStdString();
  EXPECT_GE(text.indexOf("flash movie shown"), 0) << text.toStdString();
  EXPECT_LT(text.indexOf("flash movie shown"), text.indexOf("load slide 1")) << text.toStdString();
}

// The saver in screen saver mode with one looping movie that stays.
package::PackageDescription MovieUnderTheMouse(bool exit_mouse_move) {
  package::PackageDescription d = Show("Flash mouse");
  d.trailer.ExitMouseMove = exit_mouse_move;
  d.trailer.ExitMouseButton = false;
  d.trailer.ExitKeyboard = false;
  testsupport::SwfMovie m;
  m.stop_at_end = false;
  d.slides.push_back(MovieSlide(m, -2));
  return d;
}

TEST(FlashSlideShowTest, MovingTheMouseOverTheMovieEndsTheSaver) {
  testsupport::EnsureQtApplication();
  SaverOnX saver;
  const std::string failure = saver.Start(MovieUnderTheMouse(true), {"/s"});
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(MovieShown(saver.WaitForTrace(MovieShown))) << saver.Trace().toStdString();
  ASSERT_EQ(saver.run_.state(), QProcess::Running);
  // Well inside the movie, in steps as a hand moves; each step is on the server before
  // the next.
  for (const char* to : {"520 390", "540 400", "560 410", "580 420"}) {
    saver.Xdotool(QString("mousemove --sync %1").arg(to).split(' '));
  }
  EXPECT_TRUE(saver.run_.waitForFinished(20000)) << saver.Trace().toStdString();
}

TEST(FlashSlideShowTest, RightClickOverTheMovieDoesNothing) {
  testsupport::EnsureQtApplication();
  SaverOnX saver;
  const std::string failure = saver.Start(MovieUnderTheMouse(false), {"/s"});
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(MovieShown(saver.WaitForTrace(MovieShown))) << saver.Trace().toStdString();
  // Above the moving square, where a menu would open.
  saver.Xdotool({"mousemove", "400", "280"});
  saver.Xdotool({"click", "3"});
  EXPECT_TRUE(testsupport::HoldsFor([&] { return saver.run_.state() == QProcess::Running; }, 1500))
      << saver.Trace().toStdString();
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

// The movie's window takes no input: with the pointer resting over the movie, Esc still
// reaches the exit rules, in a presentation (where it is the only way out) as in a saver
// that only Esc ends.
TEST(FlashSlideShowTest, EscWithThePointerOverTheMovieEndsTheRun) {
  testsupport::EnsureQtApplication();
  for (bool presentation : {true, false}) {
    SCOPED_TRACE(presentation ? "presentation" : "saver");
    package::PackageDescription d = MovieUnderTheMouse(false);
    d.trailer.ExitESC = true;
    SaverOnX saver;
    const std::string failure = saver.Start(d, presentation ? QStringList{} : QStringList{"/s"});
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(MovieShown(saver.WaitForTrace(MovieShown))) << saver.Trace().toStdString();
    saver.Xdotool({"mousemove", "--sync", "512", "384"});
    saver.Xdotool({"key", "Escape"});
    EXPECT_TRUE(saver.run_.waitForFinished(20000)) << saver.Trace().toStdString();
  }
}

// A click on the movie counts as a click on the slide: in a presentation the left button
// brings the next slide, and the keyboard stays with the show afterwards; in a saver that
// only Esc ends, a click over the movie takes nothing from Esc.
TEST(FlashSlideShowTest, ClicksOnTheMovieAreClicksOnTheSlide) {
  testsupport::EnsureQtApplication();
  {
    SCOPED_TRACE("presentation");
    package::PackageDescription d = MovieUnderTheMouse(false);
    d.slides.push_back(PictureSlide());
    d.slides.push_back(PictureSlide());
    SaverOnX saver;
    ASSERT_EQ(saver.Start(d, {}), "");
    ASSERT_TRUE(MovieShown(saver.WaitForTrace(MovieShown))) << saver.Trace().toStdString();
    saver.Xdotool({"mousemove", "512", "384"});
    saver.Xdotool({"click", "1"});
    const QString text =
        saver.WaitForTrace([](const QString& t) { return t.contains("load slide 1"); });
    EXPECT_TRUE(text.contains("load slide 1")) << text.toStdString();
    saver.Xdotool({"key", "Escape"});
    EXPECT_TRUE(saver.run_.waitForFinished(20000)) << saver.Trace().toStdString();
  }
  {
    SCOPED_TRACE("saver");
    package::PackageDescription d = MovieUnderTheMouse(false);
    d.trailer.ExitESC = true;
    SaverOnX saver;
    ASSERT_EQ(saver.Start(d, {"/s"}), "");
    ASSERT_TRUE(MovieShown(saver.WaitForTrace(MovieShown))) << saver.Trace().toStdString();
    saver.Xdotool({"mousemove", "512", "384"});
    saver.Xdotool({"click", "1"});
    ASSERT_TRUE(testsupport::HoldsFor([&] { return saver.run_.state() == QProcess::Running; }, 500))
        << "a click alone does not end this saver";
    // Off the movie: the focus is what counts.
    saver.Xdotool({"mousemove", "--sync", "700", "600"});
    saver.Xdotool({"key", "Escape"});
    EXPECT_TRUE(saver.run_.waitForFinished(20000)) << saver.Trace().toStdString();
  }
}

// The share of the panel's points (352..672 x 264..504, sampled every 8 pixels) that are
// near white.
double WhiteShare(const QImage& screen) {
  int white = 0, all = 0;
  for (int y = 268; y < 500; y += 8) {
    for (int x = 356; x < 668; x += 8) {
      const QRgb c = screen.pixel(x, y);
      white += qRed(c) > 225 && qGreen(c) > 225 && qBlue(c) > 225;
      ++all;
    }
  }
  return all ? static_cast<double>(white) / all : 0;
}

// Until a movie's first frame the panel shows what was there (the backdrop), never a white
// page: the first movie of the run, and a second one in the same player. The screen is
// sampled every few milliseconds from the saver's start to a moment after the second
// movie's first frame.
TEST(FlashSlideShowTest, MoviesStartWithoutAWhiteFlash) {
  testsupport::EnsureQtApplication();
  package::PackageDescription d = Show("Clean start");
  testsupport::SwfMovie m;
  m.stop_at_end = false;
  d.slides.push_back(MovieSlide(m, 2));
  d.slides.push_back(MovieSlide(m, 2));
  d.slides.push_back(PictureSlide());
  SaverOnX saver;
  ASSERT_EQ(saver.Start(d, {}), "");
  QDeadlineTimer deadline(150000);
  int samples = 0, white_samples = 0;
  QDeadlineTimer after_second;
  bool second_shown = false;
  while (!deadline.hasExpired() && saver.run_.state() == QProcess::Running) {
    const QImage screen = saver.Screen();
    ASSERT_FALSE(screen.isNull()) << "no shared screen";
    ++samples;
    if (WhiteShare(screen) > 0.5) ++white_samples;
    if (!second_shown && samples % 50 == 0 && saver.Trace().count("flash movie shown") >= 2) {
      second_shown = true;
      after_second.setRemainingTime(500);
    }
    if (second_shown && after_second.hasExpired()) break;
    QThread::msleep(2);
  }
  EXPECT_TRUE(second_shown) << saver.Trace().toStdString();
  EXPECT_EQ(white_samples, 0) << "of " << samples << " samples";
}

}  // namespace
