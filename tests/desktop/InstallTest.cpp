// Installing into a prefix installs everything a saver needs, the Flash helper and its
// player included, and the installed run-time finds them there, not in the build tree.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

// The helper, its page and the player's script, as the run-time wants them.
bool HasPlayer(const QString& dir) {
  return QFileInfo(dir + "/slidesaver-flashhost").isExecutable() &&
         QFileInfo::exists(dir + "/flashhost.html") && QFileInfo::exists(dir + "/ruffle/ruffle.js");
}

struct ToolResult {
  int code = -1;
  QString out, err;
};

ToolResult Execute(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  ToolResult run;
  if (!process.waitForFinished(300000)) return run;
  run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

TEST(Install, APrefixHoldsTheProgramsTheFlashHelperAndItsPlayer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString prefix = dir.filePath("prefix");
  const ToolResult install =
      Execute("cmake", {"--install", SLIDESAVER_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(install.code, 0) << install.err.toStdString();
  const bool has_player = HasPlayer(SLIDESAVER_BINARY_DIR "/src/flashplayer");
  QStringList files = {"bin/slidesaver", "bin/saverpack", "share/man/man1/slidesaver.1",
                       "share/man/man1/saverpack.1"};
  if (has_player) {
    files << "libexec/slidesaver/slidesaver-flashhost"
          << "libexec/slidesaver/flashhost.html"
          << "libexec/slidesaver/ruffle/ruffle.js";
  }
  for (const QString& file : files) {
    EXPECT_TRUE(QFileInfo::exists(prefix + "/" + file)) << file.toStdString();
  }
  if (!has_player) GTEST_SKIP() << "the build has no Flash player: run scripts/install-deps.sh";

  // A saver with Flash made on the installed run-time starts with the installed player.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::red);
  package::PackageDescription d = testsupport::SlidesPackage({picture});
  d.flash_control = std::vector<uint8_t>(100, 0x4D);
  const QString saver = dir.filePath("flash.scr");
  ASSERT_TRUE(testsupport::WriteSaverFile(saver.toStdString(), d,
                                          (prefix + "/bin/slidesaver").toStdString()));
  const QString root = dir.filePath("run");
  ASSERT_TRUE(QDir().mkpath(root + "/runtime"));
  QFile::setPermissions(root + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = testsupport::SaverEnvironment(QString(), root);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.remove("SLIDESAVER_FLASHPLAYER_DIR");
  const QString trace = dir.filePath("trace.txt");
  env.insert("SLIDESAVER_TRACE", trace);
  for (const QString& program : {prefix + "/bin/slidesaver", saver}) {
    SCOPED_TRACE(program.toStdString());
    QFile::remove(trace);
    QProcess run;
    run.setProcessEnvironment(env);
    // The installed run-time plays the package of the saver.
    run.start(program,
              program == saver ? QStringList{"/s"} : QStringList{"--package", saver, "/s"});
    ASSERT_TRUE(run.waitForStarted(10000));
    QByteArray steps;
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
          QFile f(trace);
          if (f.open(QIODevice::ReadOnly)) steps = f.readAll();
          return steps.contains("flash player ") || run.state() == QProcess::NotRunning;
        },
        60000));
    // The installed run-time finds the player beside it (../libexec/slidesaver), not in the
    // build tree; the saver, outside the prefix, by the paths recorded at build time.
    const qsizetype at = steps.indexOf("flash player ");
    ASSERT_GE(at, 0) << steps.toStdString() << run.readAllStandardError().toStdString();
    const QString found = QString::fromUtf8(steps.mid(at + 13, steps.indexOf('\n', at) - at - 13));
    if (program == saver) {
      EXPECT_TRUE(HasPlayer(found)) << found.toStdString();
    } else {
      EXPECT_EQ(found, QDir::cleanPath(prefix + "/libexec/slidesaver"));
    }
    run.terminate();
    if (!run.waitForFinished(20000)) run.kill();
    run.waitForFinished(5000);
  }
}

TEST(Install, AMissingPlayerIsReportedAsAWarning) {
  QTemporaryDir dir;
  const ToolResult copy =
      Execute("cmake", {"-DSRC=" + dir.filePath("none"), "-DDST=" + dir.filePath("out"), "-P",
                        SLIDESAVER_SOURCE_DIR "/tools/flashhost/CopyPlayer.cmake"});
  EXPECT_EQ(copy.code, 0);
  EXPECT_TRUE(copy.err.contains("CMake Warning")) << copy.err.toStdString();
  EXPECT_TRUE(copy.err.contains("Flash player")) << copy.err.toStdString();
}

}  // namespace
}  // namespace desktop
