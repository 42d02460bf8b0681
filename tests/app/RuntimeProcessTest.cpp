// The run-time started as a real process on damaged and hostile saver files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "SaverFixture.h"
#include "app/Messages.h"
#include "support/Application.h"
#include "support/Images.h"
#include "support/Saver.h"

namespace app {
namespace {

struct RunResult {
  int exit_code;
  QString stderr_text;
  bool crashed;
};

RunResult RunSaver(const QString& path, const QStringList& args,
                   const QString& flash_player_dir = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (!flash_player_dir.isNull()) env.insert("SLIDESAVER_FLASHPLAYER_DIR", flash_player_dir);
  p.setProcessEnvironment(env);
  p.start(path, args);
  p.waitForFinished(60000);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
          p.exitStatus() == QProcess::CrashExit};
}

QByteArray ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

void PutInt32(QByteArray& bytes, qsizetype at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(RuntimeProcess, DamagedSaversPrintTheMessageAndFail) {
  QTemporaryDir dir;
  testsupport::EnsureQtApplication();
  const QByteArray good =
      ReadAll(testsupport::WriteSaverIn(dir.path(), "good.scr", testing::TwoSlidePackage()));
  const qsizetype trailer = good.size() - 230;
  struct Case {
    const char* name;
    bool tables_only;  // the configuration form reads no tables, so only /s notices
    std::function<QByteArray()> make;
  };
  const Case cases[] = {
      {"no package", false, [&] { return ReadAll(testsupport::RuntimePath()); }},
      {"wrong magic", false,
       [&] {
         QByteArray b = good;
         b[b.size() - 1] = 'X';
         return b;
       }},
      {"cut inside trailer", false, [&] { return good.left(good.size() - 100); }},
      {"package larger than file", false,
       [&] {
         QByteArray b = good;
         PutInt32(b, trailer, 0x7FFFFFF0);
         return b;
       }},
      {"package smaller than tail", false,
       [&] {
         QByteArray b = good;
         PutInt32(b, trailer, 100);
         return b;
       }},
      {"negative item count", true,
       [&] {
         QByteArray b = good;
         PutInt32(b, trailer + 8, -5);
         return b;
       }},
      {"absurd item count", true,
       [&] {
         QByteArray b = good;
         PutInt32(b, trailer + 8, 0x40000000);
         return b;
       }},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString("bad-%1.scr").arg(&c - cases));
    WriteAll(path, c.make());
    for (const QStringList& args : {QStringList{"/s"}, QStringList{"/c"}}) {
      if (c.tables_only && args.first() == "/c") continue;
      const RunResult r = RunSaver(path, args);
      EXPECT_FALSE(r.crashed) << c.name;
      EXPECT_NE(r.exit_code, 0) << c.name << " " << args.join(' ').toStdString();
      EXPECT_TRUE(r.stderr_text.contains("* The file is corrupted")) << c.name;
    }
  }
}

// An unreadable settings file and a temporary folder that takes no more data stop a saver
// run with the usual box, which now names the file and the reason, as standard error does.
TEST(RuntimeProcess, StartFailuresNameTheFileAndTheReason) {
  QTemporaryDir dir;
  testsupport::EnsureQtApplication();
  package::PackageDescription d = testing::TwoSlidePackage();
  // 12 KB once extracted.
  d.background = testsupport::EncodeBytes(testsupport::Plain(Qt::darkGreen, 64, 48), "bmp");
  d.trailer.BackgroundExt = ".BMP";
  const QString saver = QString::fromStdString(testsupport::WriteSaverIn(dir.path(), "bg.scr", d));
  const QString registry = dir.filePath("config/slidesaver/registry");

  auto run = [&](const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    return RunResult{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
                     p.exitStatus() == QProcess::CrashExit};
  };

  // A folder where the file should be cannot be read, whoever runs the test.
  ASSERT_TRUE(QDir().mkpath(registry));
  const RunResult unreadable = run(saver, {"/s"});
  EXPECT_EQ(unreadable.exit_code, kExitDamagedPackage) << unreadable.stderr_text.toStdString();
  for (const QString& part :
       {QStringLiteral("* The file is corrupted"), registry, QStringLiteral("Is a directory")})
    EXPECT_TRUE(unreadable.stderr_text.contains(part)) << unreadable.stderr_text.toStdString();
  ASSERT_TRUE(QDir(registry).removeRecursively());

  // Files may grow to 4 blocks only: the background picture cannot be extracted.
  const RunResult full = run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" /s", saver});
  EXPECT_FALSE(full.crashed);
  EXPECT_EQ(full.exit_code, kExitDamagedPackage) << full.stderr_text.toStdString();
  for (const QString& part : {QStringLiteral("* The file is corrupted"), saver,
                              QStringLiteral("SSBG"), QStringLiteral("File too large")})
    EXPECT_TRUE(full.stderr_text.contains(part)) << full.stderr_text.toStdString();
}

// Played by the saver itself or, with the package switch, by the bare run-time: the Flash
// check reads the package that is played, never the run-time's own file.
TEST(RuntimeProcess, FlashPackageEndsWithTheTwoFlashMessages) {
  QTemporaryDir dir;
  testsupport::EnsureQtApplication();
  package::PackageDescription d = testing::TwoSlidePackage();
  d.flash_control = std::vector<uint8_t>(64, 1);
  const QString path =
      QString::fromStdString(testsupport::WriteSaverIn(dir.path(), "flash.scr", d));
  const QString runtime = QString::fromStdString(testsupport::RuntimePath());
  for (const auto& [program, args] : {std::pair{path, QStringList{"/s"}},
                                      std::pair{runtime, QStringList{"--package", path, "/s"}}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // As on a machine where the player was removed.
    const RunResult r = RunSaver(program, args, dir.filePath("no-player"));
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, kExitNoFlashPlayer);
    EXPECT_TRUE(r.stderr_text.contains(kFlashRegisterFailedText)) << r.stderr_text.toStdString();
    EXPECT_TRUE(r.stderr_text.contains(kFlashNotFoundText));
  }
}

}  // namespace
}  // namespace app
