// Every saver carries a copy of the run-time, so the run-time the build makes (and the
// tool copies by default) holds no debug information; that is kept in slidesaver.debug,
// which the run-time links to and gdb finds.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "tools/SaverpackFixture.h"

namespace {

const fs::path kRuntime = fs::path(SLIDESAVER_BINARY_DIR) / "src/slidesaver";

std::string Output(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(120000)) return {};
  return process.readAllStandardOutput().toStdString();
}

std::string Sections(const fs::path& file) {
  return Output("readelf", {"--section-headers", "--wide", Q(file)});
}

class StrippedRuntimeTest : public SaverpackTest {
 protected:
  void SetUp() override {
    SaverpackTest::SetUp();
    if (!SLIDESAVER_SPLIT_DEBUG) GTEST_SKIP() << "configured to keep the debug information inside";
    ASSERT_FALSE(QStandardPaths::findExecutable("readelf").isEmpty());
  }
};

TEST_F(StrippedRuntimeTest, TheRunTimeLinksToItsDebugInformation) {
  const std::string runtime = Sections(kRuntime);
  ASSERT_NE(runtime.find(".text"), std::string::npos) << runtime;
  EXPECT_EQ(runtime.find(".debug_info"), std::string::npos);
  EXPECT_NE(runtime.find(".gnu_debuglink"), std::string::npos);
  EXPECT_NE(
      Output("readelf", {"--string-dump=.gnu_debuglink", Q(kRuntime)}).find("slidesaver.debug"),
      std::string::npos);
  const fs::path debug = kRuntime.string() + ".debug";
  EXPECT_NE(Sections(debug).find(".debug_info"), std::string::npos);

  // gdb follows the link to the functions' source lines.
  if (QStandardPaths::findExecutable("gdb").isEmpty()) GTEST_SKIP() << "no gdb";
  const std::string line = Output("gdb", {"--batch", "--nx", "-ex", "info line main", Q(kRuntime)});
  EXPECT_NE(line.find("main.cpp"), std::string::npos) << line;
}

TEST_F(StrippedRuntimeTest, SaversTheToolBuildsCarryNoDebugInformation) {
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(Q(pictures / "a.png")));
  const fs::path saver = dir_ / "Show.scr";
  const ToolRun run = Saverpack({"new", Q(pictures), "-o", Q(saver)});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string sections = Sections(saver);
  ASSERT_NE(sections.find(".text"), std::string::npos) << sections;
  EXPECT_EQ(sections.find(".debug_"), std::string::npos) << sections;
}

}  // namespace
