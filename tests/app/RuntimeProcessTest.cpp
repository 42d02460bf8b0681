// The run-time started as a real process on damaged and hostile saver files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "SaverFixture.h"
#include "app/Messages.h"
#include "common/QtTestApp.h"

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
      ReadAll(testing::WriteTestSaver(dir, "good.scr", testing::TwoSlidePackage()));
  const qsizetype trailer = good.size() - 230;
  struct Case {
    const char* name;
    bool tables_only;  // the configuration form reads no tables, so only /s notices
    std::function<QByteArray()> make;
  };
  const Case cases[] = {
      {"no package", false, [&] { return ReadAll(testing::RuntimePath()); }},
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

// Played by the saver itself or, with the package switch, by the bare run-time: the Flash
// check reads the package that is played, never the run-time's own file.
TEST(RuntimeProcess, FlashPackageEndsWithTheTwoFlashMessages) {
  QTemporaryDir dir;
  testsupport::EnsureQtApplication();
  package::PackageDescription d = testing::TwoSlidePackage();
  d.flash_control = std::vector<uint8_t>(64, 1);
  const QString path = QString::fromStdString(testing::WriteTestSaver(dir, "flash.scr", d));
  const QString runtime = QString::fromStdString(testing::RuntimePath());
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
