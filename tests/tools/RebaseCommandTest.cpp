/*
 * Checks `saverpack rebase`, which moves the package from one saver file onto the run-time given
 * with --runtime. The good case builds a foreign saver from test support and rebases it. It then
 * compares bytes, permissions and the `info --json` output with the original, and extracts the
 * result. The refusal cases are noise, a trailer whose item count is too large, and a short file.
 * Each must exit 1 with a message and leave no output file. Writing over the input is also
 * refused, and a call without -o is a usage error.
 */
#include <QJsonDocument>

#include "package/format/PackageReader.h"
#include "support/ForeignSaver.h"
#include "tools/SaverpackFixture.h"

namespace {

class RebaseTest : public SaverpackTest {};

// Windows-1252: "Café — Ärger".
const std::string kTitle = "Caf\xE9 \x97 \xC4rger";

// A failed info run records a test failure but still returns, giving an empty object if stdout is
// not JSON.
QJsonObject InfoJson(const fs::path& file) {
  const ToolRun run = Saverpack({"info", Q(file), "--json"});
  EXPECT_EQ(run.code, 0) << run.err;
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

TEST_F(RebaseTest, MovesAForeignPackageByteForByte) {
  const std::string foreign =
      testsupport::ForeignSaverBytes(kTitle, kTitle, testsupport::SolidBmp(8, 8, 255, 0, 0));
  Save(dir_ / "Foreign.scr", foreign);
  const fs::path output = dir_ / "Ours.scr";
  const ToolRun run =
      Saverpack({"rebase", Q(dir_ / "Foreign.scr"), "-o", Q(output), "--runtime", Q(runtime_)});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("Ours.scr"), std::string::npos);

  const std::string rebased = Load(output);
  const std::string runtime = Load(runtime_);
  // The assertions treat the foreign file's first 200*1024 bytes as its program. The rest is the
  // package, which must follow the run-time unchanged. So the result's size is the run-time's size
  // plus the foreign size minus 204800.
  const size_t package_size = foreign.size() - 200 * 1024;
  ASSERT_EQ(rebased.size(), runtime.size() + package_size);
  EXPECT_EQ(rebased.substr(0, runtime.size()), runtime);
  EXPECT_TRUE(rebased.substr(runtime.size()) == foreign.substr(200 * 1024));
  // The output takes the run-time's permission bits, which the fixture sets to 0755.
  EXPECT_TRUE(fs::status(output).permissions() == fs::status(runtime_).permissions());

  QJsonObject original = InfoJson(dir_ / "Foreign.scr");
  QJsonObject ours = InfoJson(output);
  ASSERT_FALSE(original.isEmpty());
  // Only where the package sits in the file differs.
  for (const char* key : {"fileSize", "packageStart"}) {
    original.remove(key);
    ours.remove(key);
  }
  EXPECT_EQ(original, ours);
  // The title stored in Windows-1252 comes back from info as UTF-8.
  EXPECT_EQ(ours["strings"].toObject()["Title"].toString(), QString::fromUtf8("Café — Ärger"));

  const ToolRun extract = Saverpack({"extract", Q(output), "-o", Q(dir_ / "out")});
  EXPECT_EQ(extract.code, 0) << extract.err;
}

TEST_F(RebaseTest, RefusesWhatHoldsNoSoundPackage) {
  const std::string good =
      testsupport::ForeignSaverBytes("T", "", testsupport::SolidBmp(4, 4, 0, 0, 255));
  std::string lying = good;
  testsupport::PutI32(lying, lying.size() - 230 + 8, 1000);  // ItemCount beyond the table
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"plain.exe", Noise(300000, 9)}, {"lying.scr", lying}, {"short.scr", "Tessavrine"}};
  for (const auto& c : cases) {
    Save(dir_ / c.name, c.bytes);
    const fs::path output = dir_ / (std::string(c.name) + ".out");
    const ToolRun run =
        Saverpack({"rebase", Q(dir_ / c.name), "-o", Q(output), "--runtime", Q(runtime_)});
    EXPECT_EQ(run.code, 1) << c.name;
    EXPECT_FALSE(run.err.empty()) << c.name;
    EXPECT_FALSE(fs::exists(output)) << c.name;
  }
  Save(dir_ / "good.scr", good);
  EXPECT_EQ(Saverpack({"rebase", Q(dir_ / "good.scr"), "-o", Q(dir_ / "good.scr"), "--runtime",
                       Q(runtime_)})
                .code,
            1);
  EXPECT_EQ(Load(dir_ / "good.scr"), good);
  // Without -o the call is a usage error, exit 2.
  EXPECT_EQ(Saverpack({"rebase", Q(dir_ / "good.scr")}).code, 2);
}

}  // namespace
