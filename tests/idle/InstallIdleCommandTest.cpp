// saverpack install-idle: the saver copied, the watcher's settings and the autostart entry
// written; bad input refused with nothing written.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "WatcherHarness.h"
#include "idle/IdleConfig.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"

namespace idletest {
namespace {

// Each test gets a fresh temporary folder holding an empty home and Show.scr, a valid saver with
// one red slide.
class InstallIdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(testsupport::WriteSaverFile(
        show, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
  }
  // Runs the tool with only HOME and PATH set, so every path it derives lands in the test's home.
  // It returns the exit code and optionally captures the output. program lets a test run a copy
  // placed elsewhere.
  int Tool(const QStringList& args, QByteArray* output = nullptr,
           const QString& program = kSaverpack) {
    return RunToEnd(RunAs{}, {"HOME=" + home, "PATH=/usr/bin:/bin"}, QStringList{program} + args,
                    output);
  }
  // Matches the HOME/.config fallback, since Tool passes no XDG_CONFIG_HOME.
  QString Config() const { return home + "/.config/slidesaver/idle.conf"; }

  QTemporaryDir dir;
  QString home = dir.filePath("home");
  QString show = dir.filePath("Show.scr");
};

TEST_F(InstallIdleTest, RefusesBadInputAndWritesNothing) {
  QFile junk(dir.filePath("Junk.scr"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a saver");
  junk.close();
  ASSERT_TRUE(QFile::copy(show, dir.filePath("Show.exe")));
  // Exit code 2 covers usage errors: a missing or extra argument, --after outside 1..1440 or not a
  // number, an empty --after-seconds, an unknown option, and --off with a saver. Exit code 1
  // covers a saver that cannot be used: Show.exe (the same bytes under another name), a file that
  // is not a package, a missing file, or --off with nothing installed.
  const std::pair<QStringList, int> cases[] = {
      {{"install-idle"}, 2},
      {{"install-idle", show, show}, 2},
      {{"install-idle", show, "--after", "0"}, 2},
      {{"install-idle", show, "--after", "1441"}, 2},
      {{"install-idle", show, "--after", "5min"}, 2},
      {{"install-idle", show, "--after-seconds", ""}, 2},
      {{"install-idle", show, "--bogus"}, 2},
      {{"install-idle", "--off", show}, 2},
      {{"install-idle", dir.filePath("Show.exe")}, 1},
      {{"install-idle", dir.filePath("Junk.scr")}, 1},
      {{"install-idle", dir.filePath("Missing.scr")}, 1},
      {{"install-idle", "--off"}, 1},  // nothing installed to turn off
  };
  for (const auto& [args, code] : cases) {
    QByteArray output;
    EXPECT_EQ(Tool(args, &output), code) << args.join(' ').toStdString() << output.toStdString();
  }
  // Checked after all cases: no case may leave any file in home.
  EXPECT_TRUE(testsupport::FilesIn(home).isEmpty())
      << testsupport::FilesIn(home).join(' ').toStdString();
}

TEST_F(InstallIdleTest, InstallsTheSaverSettingsAndAnAutostartEntryThenTurnsOff) {
  // The programs in a folder whose name the entry's Exec line must quote.
  const QString bin = dir.filePath("we\"ird $dir %u");
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QFile::copy(kSaverpack, bin + "/saverpack"));
  ASSERT_TRUE(QFile::copy(kWatcher, bin + "/slidesaver-idle"));
  QByteArray output;
  // The tool is run from the odd folder, so the autostart Exec line must name slidesaver-idle in
  // that same folder.
  ASSERT_EQ(Tool({"install-idle", show, "--after", "7"}, &output, bin + "/saverpack"), 0)
      << output.toStdString();
  const QString installed = home + "/.local/share/slidesaver/hacks/Show.scr";
  EXPECT_TRUE(QFileInfo(installed).isExecutable());
  base::Result<idle::IdleConfig> config = idle::LoadIdleConfig(Config().toStdString());
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config->saver, installed.toStdString());
  // --after counts minutes: 7 becomes 420 seconds.
  EXPECT_EQ(config->after_seconds, 7 * 60);
  EXPECT_TRUE(config->enabled);
  QFile entry(home + "/.config/autostart/slidesaver-idle.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray text = entry.readAll();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  // The expected bytes are we\\"ird \\$dir %%u. The double quote and the dollar sign each get a
  // backslash, that backslash is doubled again for the entry's string escaping, and % is doubled
  // so it is not read as a field code.
  const QByteArray exec =
      "\nExec=\"" + dir.path().toUtf8() + "/we\\\\\"ird \\\\$dir %%u/slidesaver-idle\"\n";
  EXPECT_TRUE(text.contains(exec)) << text.toStdString() << "\nwanted" << exec.toStdString();

  // --off runs from the default saverpack path. It may only clear enabled, keeping the installed
  // saver and the 420 seconds.
  ASSERT_EQ(Tool({"install-idle", "--off"}, &output), 0) << output.toStdString();
  config = idle::LoadIdleConfig(Config().toStdString());
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_FALSE(config->enabled);
  EXPECT_EQ(config->saver, installed.toStdString());
  EXPECT_EQ(config->after_seconds, 7 * 60);
}

}  // namespace
}  // namespace idletest
