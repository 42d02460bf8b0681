// The Flash helper: plays one movie for the run-time, which embeds its window. The
// run-time never loads the browser engine itself; this program does, only while a Flash
// slide is on screen.
#include <unistd.h>

#include <algorithm>

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>

#include "FlashHost.h"

namespace {

void PrepareEngine() {
  // Software drawing works everywhere, a virtual display included; the player then draws
  // with its canvas renderer.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) flags += " --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  // The engine refuses to start its sandbox as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace

int main(int argc, char** argv) {
  PrepareEngine();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // The engine describes its set-up at every start; the run-time's error output is no place
  // for that.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QApplication::setApplicationName(QStringLiteral("slidesaver-flashhost"));

  QCommandLineParser parser;
  const QCommandLineOption player(QStringLiteral("player"),
                                  "folder with flashhost.html and ruffle/", "dir");
  const QCommandLineOption movie(QStringLiteral("movie"), "the movie file", "file");
  const QCommandLineOption menu(QStringLiteral("menu"), "show the context menu");
  const QCommandLineOption size(QStringLiteral("size"), "initial window size WxH", "size");
  const QCommandLineOption capture(QStringLiteral("capture"),
                                   "capture frames at this rate on request", "fps");
  parser.addOptions({player, movie, menu, size, capture});
  parser.process(app);

  flashhost::HostOptions options;
  options.player_dir = parser.value(player);
  options.movie = parser.value(movie);
  options.menu = parser.isSet(menu);
  const QStringList wh = parser.value(size).split('x');
  if (wh.size() == 2) {
    options.width = std::max(1, wh[0].toInt());
    options.height = std::max(1, wh[1].toInt());
  }
  options.capture_fps = std::clamp(parser.value(capture).toInt(), 0, 1000);
  flashhost::FlashHost host(options);
  if (!host.Start()) return 2;
  return app.exec();
}
