// The Flash helper program with the real engine and player on a private X server: it
// shows a movie written at test time, tells when its first frame is up and when its
// timeline has stopped, and its page reads nothing but our local files.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "LocalOnlyInterceptor.h"
#include "platform/FlashControl.h"
#include "support/Application.h"
#include "support/SwfWriter.h"
#include "support/XServer.h"

namespace {

// Waits for the helper's next line that starts with `prefix`; the lines before it are
// appended to `seen`.
QString WaitForLine(QProcess& p, const QString& prefix, int timeout_ms, QStringList* seen) {
  QDeadlineTimer deadline(timeout_ms);
  while (!deadline.hasExpired()) {
    while (p.canReadLine()) {
      const QString line = QString::fromUtf8(p.readLine()).trimmed();
      seen->append(line);
      if (line.startsWith(prefix)) return line;
    }
    if (p.state() == QProcess::NotRunning) break;
    p.waitForReadyRead(200);
  }
  return QString();
}

bool Near(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) < 16 && std::abs(qGreen(a) - b.green()) < 16 &&
         std::abs(qBlue(a) - b.blue()) < 16;
}

// A 320 x 240 movie of 2 seconds; one that stops on its last frame or loops.
QString WriteMovie(const QString& path, QColor background, bool stop_at_end) {
  testsupport::SwfMovie m;
  m.width = 320;
  m.height = 240;
  m.compressed = true;
  m.stop_at_end = stop_at_end;
  m.background = background;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(testsupport::WriteSwf(m));
  return path;
}

// Starts the helper on `display` with `args` besides the player's folder and the size.
void StartHost(QProcess& host, const QString& display, const QString& player,
               const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  host.setProcessEnvironment(env);
  host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  host.start(player + "/slidesaver-flashhost",
             QStringList{"--player", player, "--size", "320x240"} + args);
}

// The helper with the real engine and player on its own X server.
class FlashHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_FALSE(player_.isEmpty()) << "the build has no Flash player: run scripts/install-deps.sh";
    ASSERT_FALSE(x_.Display().isEmpty()) << "Xvfb did not start";
  }
  void Start(const QStringList& args) { StartHost(host_, x_.Display(), player_, args); }
  void TearDown() override {
    if (host_.state() != QProcess::NotRunning) host_.kill();
    host_.waitForFinished(5000);
  }

  const QString player_ = platform::FlashPlayerDir();
  testsupport::XServer x_{800, 600};
  QTemporaryDir dir_;
  QProcess host_;
};

TEST_F(FlashHostTest, PlaysAMovieAndReportsItsEnd) {
  const testsupport::SwfMovie m;
  const QString movie = WriteMovie(dir_.filePath("movie.swf"), m.background, true);
  ASSERT_FALSE(movie.isEmpty());
  Start({"--movie", movie});
  QStringList seen;
  EXPECT_FALSE(WaitForLine(host_, "window ", 120000, &seen).isEmpty())
      << seen.join('|').toStdString();
  // Compiling the player's WebAssembly takes a while on a busy machine.
  ASSERT_EQ(WaitForLine(host_, "shown", 120000, &seen), "shown") << seen.join('|').toStdString();

  // Without a window manager the helper's window sits at the top-left corner. Above the
  // moving square the movie's background shows.
  const QImage shot = x_.Grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(Near(shot.pixel(160, 20), m.background)) << std::hex << shot.pixel(160, 20);

  EXPECT_EQ(WaitForLine(host_, "stopped", 60000, &seen), "stopped") << seen.join('|').toStdString();
  host_.write("quit\n");
  EXPECT_TRUE(host_.waitForFinished(10000));
}

TEST_F(FlashHostTest, GetsReadyWithoutAMovieThenPlaysOneMovieAfterAnother) {
  const QColor first(200, 30, 40), second(30, 160, 60);
  const QString movie1 = WriteMovie(dir_.filePath("one.swf"), first, false);
  const QString movie2 = WriteMovie(dir_.filePath("two.swf"), second, false);
  ASSERT_FALSE(movie1.isEmpty());
  ASSERT_FALSE(movie2.isEmpty());

  Start({});
  QStringList seen;
  ASSERT_EQ(WaitForLine(host_, "ready", 120000, &seen), "ready") << seen.join('|').toStdString();

  for (const auto& [movie, colour] : {std::pair{movie1, first}, std::pair{movie2, second}}) {
    SCOPED_TRACE(movie.toStdString());
    host_.write(("load " + movie + "\n").toUtf8());
    EXPECT_EQ(WaitForLine(host_, "loading", 10000, &seen), "loading");
    ASSERT_EQ(WaitForLine(host_, "shown", 60000, &seen), "shown") << seen.join('|').toStdString();
    const QImage shot = x_.Grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(Near(shot.pixel(160, 20), colour)) << std::hex << shot.pixel(160, 20);
  }
  // A movie that is not there is refused, and the helper goes on.
  host_.write(("load " + dir_.filePath("missing.swf") + "\n").toUtf8());
  EXPECT_TRUE(WaitForLine(host_, "error", 10000, &seen).startsWith("error"));
  host_.write("quit\n");
  EXPECT_TRUE(host_.waitForFinished(10000));
}

TEST(LocalOnlyInterceptorTest, PageReadsOnlyThePlayerAndTheMovie) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("player/ruffle"));
  const QString player = dir.filePath("player");
  for (const QString name : {"player/ruffle/ruffle.js", "movie.swf", "other.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // A link inside the player's folder that leads out of it.
  ASSERT_TRUE(QFile::link(dir.filePath("other.txt"), dir.filePath("player/escape.txt")));
  flashhost::LocalOnlyInterceptor rule(player, dir.filePath("movie.swf"));
  struct Case {
    QUrl url;
    bool allowed;
  };
  const Case cases[] = {
      {QUrl::fromLocalFile(dir.filePath("player/ruffle/ruffle.js")), true},
      {QUrl::fromLocalFile(dir.filePath("movie.swf")), true},
      {QUrl("blob:file:///0f3c-11"), true},
      {QUrl("data:application/octet-stream;base64,AAAA"), true},
      {QUrl::fromLocalFile(dir.filePath("other.txt")), false},
      {QUrl::fromLocalFile(dir.filePath("player/escape.txt")), false},
      {QUrl::fromLocalFile(dir.filePath("player/../other.txt")), false},
      {QUrl::fromLocalFile("/etc/passwd"), false},
      {QUrl("https://example.com/ruffle.js"), false},
      {QUrl("http://127.0.0.1:8080/"), false},
      {QUrl("ws://example.com/"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rule.Allowed(c.url), c.allowed) << c.url.toString().toStdString();
  }
  // Another movie takes the place of the first; with none, no movie can be read.
  rule.SetMovie(dir.filePath("other.txt"));
  EXPECT_TRUE(rule.Allowed(QUrl::fromLocalFile(dir.filePath("other.txt"))));
  EXPECT_FALSE(rule.Allowed(QUrl::fromLocalFile(dir.filePath("movie.swf"))));
  rule.SetMovie(QString());
  EXPECT_FALSE(rule.Allowed(QUrl::fromLocalFile(dir.filePath("other.txt"))));
  EXPECT_TRUE(rule.Allowed(QUrl::fromLocalFile(dir.filePath("player/ruffle/ruffle.js"))));
}

}  // namespace
