// An export that cannot be made says why, ends with status 1 and leaves no file behind;
// one interrupted by Ctrl-C leaves nothing under the final name either.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>

#include "export/ExportFixture.h"

namespace exporttest {
namespace {

// Hidden names are included, so a leftover temporary dotfile also counts as a change to the
// folder.
QStringList Entries(const fs::path& dir) {
  return QDir(Q(dir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A GStreamer plugin folder with every system plugin but the one named: a machine where
// that Debian package is not installed.
QProcessEnvironment WithoutPlugin(const fs::path& dir, const std::string& plugin_file) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  GstPlugin* core = gst_registry_find_plugin(gst_registry_get(), "coreelements");
  // The system plugin folder is found through the file of the coreelements plugin, which is always
  // present.
  const fs::path system = fs::path(gst_plugin_get_filename(core)).parent_path();
  gst_object_unref(core);
  const fs::path plugins = dir / "plugins";
  fs::create_directories(plugins);
  for (const auto& entry : fs::directory_iterator(system)) {
    if (entry.path().filename() == plugin_file) continue;
    // Each other plugin is linked rather than copied, so the new folder differs from the system
    // one only by the left-out file.
    fs::create_symlink(entry.path(), plugins / entry.path().filename());
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The system path is replaced, user plugins are emptied and a private registry is used, so a
  // cached registry of the real system cannot bring the left-out plugin back.
  env.insert("GST_PLUGIN_SYSTEM_PATH_1_0", Q(plugins));
  env.insert("GST_PLUGIN_PATH_1_0", "");
  env.insert("GST_REGISTRY_1_0", Q(dir / "registry.bin"));
  return env;
}

TEST_F(ExportTest, FailuresSayWhyAndLeaveNoFile) {
  const fs::path show =
      WriteShow(ShowOf({PictureSlide(Plain(qRgb(1, 2, 3)), 115, 9)}, 1), "Show.scr");
  package::PackageDescription movie = ShowOf({PictureSlide(Plain(qRgb(1, 2, 3)), 115, 9)}, 1);
  package::SlideEntry flash;
  flash.record.FileExt = ".SWF";
  // A few header bytes are enough here: in these cases the movie is either refused for the missing
  // player or skipped, never played.
  flash.media.bytes = {'F', 'W', 'S', 6, 30, 0, 0, 0};
  movie.slides.push_back(flash);
  const fs::path movie_show = WriteShow(movie, "Movie.scr");
  const fs::path noise = dir_ / "Noise.scr";
  // 5000 bytes of 'x' are no package at all.
  std::ofstream(noise, std::ios::binary) << std::string(5000, 'x');
  const fs::path tools = dir_ / "gst";
  QProcessEnvironment no_player = QProcessEnvironment::systemEnvironment();
  fs::create_directories(dir_ / "empty");
  // An empty folder as the player's directory stands for a machine without the player installed.
  no_player.insert("SLIDESAVER_FLASHPLAYER_DIR", Q(dir_ / "empty"));

  struct Case {
    const char* name;
    fs::path input;
    const char* output;
    QProcessEnvironment env;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"unreadable package",
       noise,
       "out.mkv",
       QProcessEnvironment::systemEnvironment(),
       {"cannot read", noise.string()}},
      {"missing encoder",
       show,
       "out.mp4",
       WithoutPlugin(tools, "libgstx264.so"),
       {"x264enc", "gstreamer1.0-plugins-ugly"}},
      {"Flash movie without the player",
       movie_show,
       "out.mkv",
       no_player,
       {"slide 2 (.SWF)", "not installed", "--skip-movies"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is listed before each run; an equal listing afterwards shows that neither the
    // output nor any temporary file was left.
    const QStringList before = Entries(dir_);
    const ToolRun run =
        Saverpack({"export", Q(c.input), "-o", Q(dir_ / c.output), "--size", "64x48"}, c.env);
    EXPECT_EQ(run.code, 1) << run.err;
    for (const std::string& words : c.said)
      EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    EXPECT_EQ(Entries(dir_), before);
  }
  // Left out on request, the movie costs only its own slide.
  const ToolRun skipped = Saverpack(
      {"export", Q(movie_show), "-o", Q(dir_ / "out.mkv"), "--size", "64x48", "--skip-movies"});
  EXPECT_EQ(skipped.code, 0) << skipped.err;
  // "1 slides" shows the Flash slide was dropped and only the picture slide exported.
  EXPECT_NE(skipped.out.find("1 slides"), std::string::npos) << skipped.out;
}

TEST_F(ExportTest, InterruptedExportLeavesNothingUnderTheFinalName) {
  // Far longer than the test waits for.
  std::vector<package::SlideEntry> slides;
  // Twenty slides at 1000 s each ensure the export is still running when the signal arrives.
  for (int i = 0; i < 20; ++i) slides.push_back(PictureSlide(Plain(qRgb(i * 10, 0, 0)), 115, 5));
  const fs::path show = WriteShow(ShowOf(slides, 1000));
  const fs::path out = dir_ / "long.mkv";
  const QStringList before = Entries(dir_);
  QProcess process;
  process.start(QString::fromLatin1(kSaverpack),
                {"export", Q(show), "-o", Q(out), "--size", "64x48"});
  ASSERT_TRUE(process.waitForStarted(10000));
  // The progress line of the first slide: frames are being written.
  QByteArray err;
  QElapsedTimer waited;
  waited.start();
  // Standard error is read in slices of at most 1 s until the first progress line appears, 30 s
  // pass or the process exits.
  while (!err.contains("slide 1/") && waited.elapsed() < 30000 &&
         process.state() == QProcess::Running) {
    process.waitForReadyRead(1000);
    err += process.readAllStandardError();
  }
  ASSERT_TRUE(err.contains("slide 1/")) << err.toStdString();
  // SIGINT is what Ctrl-C sends; kill returns 0 once the signal is delivered.
  ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
  ASSERT_TRUE(process.waitForFinished(30000));
  err += process.readAllStandardError();
  // A normal exit with code 1 means the program handled the signal and ended by itself rather than
  // being killed by it.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(err.contains("interrupted")) << err.toStdString();
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Entries(dir_), before);
}

}  // namespace
}  // namespace exporttest
