// Which slides an export shows and for how long: a random order repeated by its seed, and
// the user's stored settings when asked for.
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "export/ExportFixture.h"
#include "package/Settings.h"
#include "platform/Registry.h"
#include "support/EnvGuard.h"

namespace exporttest {
namespace {

const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

// A show of one plain slide per colour, `seconds` each, changing without an effect.
package::PackageDescription PlainShow(int seconds, int display_order) {
  std::vector<package::SlideEntry> slides;
  for (QRgb colour : kColours) {
    slides.push_back(PictureSlide(Plain(colour), 0, -1));
    slides.back().record.ItemEffects.clear();
  }
  package::PackageDescription d = ShowOf(slides, seconds);
  d.trailer.DisplayOrder = display_order;
  return d;
}

class OrderAndSettingsTest : public ExportTest {
 protected:
  // The colours of the slides in the order the export shows them (1 s each at 30 fps).
  std::vector<QRgb> Order(const fs::path& show, const QStringList& extra, std::string* out) {
    const fs::path file = dir_ / "order.mkv";
    const ToolRun run =
        Saverpack(QStringList{"export", Q(show), "-o", Q(file), "--size", "64x48"} + extra);
    EXPECT_EQ(run.code, 0) << run.err;
    if (out) *out = run.out;
    const Decoded decoded = Decode(file);
    EXPECT_EQ(decoded.error, "");
    std::vector<QRgb> order;
    for (size_t f = 15; f < decoded.frames.size(); f += 30)
      order.push_back(decoded.frames[f].pixel(32, 24));
    fs::remove(file);
    return order;
  }
};

TEST_F(OrderAndSettingsTest, RandomOrderIsRepeatedByThePrintedSeed) {
  const fs::path show = WriteShow(PlainShow(1, 1));
  std::string out;
  const std::vector<QRgb> first = Order(show, {}, &out);
  const QRegularExpressionMatch seed =
      QRegularExpression("^seed (\\d+)\n").match(QString::fromStdString(out));
  ASSERT_TRUE(seed.hasMatch()) << out;
  // Every slide once per pass.
  ASSERT_EQ(first.size(), std::size(kColours));
  EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), std::begin(kColours)));
  EXPECT_EQ(Order(show, {"--seed", seed.captured(1)}, nullptr), first);
  // Seeds do choose: four of them do not all give one order.
  std::set<std::vector<QRgb>> orders;
  for (const char* other : {"1", "2", "3", "4"})
    orders.insert(Order(show, {"--seed", other}, nullptr));
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(OrderAndSettingsTest, FromSettingsTakesTheUsersStoredSettings) {
  // 1 s a slide in the package, 2 s in the user's settings: the frame count tells which.
  const package::PackageDescription d = PlainShow(1, 0);
  const fs::path show = WriteShow(d);
  const fs::path config = dir_ / "config";
  fs::create_directories(config);
  {
    testsupport::EnvGuard env;
    env.Set("XDG_CONFIG_HOME", config.string());
    package::SaverSettings stored = package::DefaultSettings(d.trailer, d.strings);
    stored.Seconds = 2;
    const base::Status written =
        package::WriteSettings(platform::UserRegistry(), d.strings.Title, stored);
    ASSERT_TRUE(written.ok()) << written.error();
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", Q(config));

  for (const bool from_settings : {false, true}) {
    SCOPED_TRACE(from_settings ? "--from-settings" : "package defaults");
    const fs::path file = dir_ / "timed.mkv";
    QStringList args{"export", Q(show), "-o", Q(file), "--size", "64x48"};
    if (from_settings) args << "--from-settings";
    const ToolRun run = Saverpack(args, env);
    ASSERT_EQ(run.code, 0) << run.err;
    const Decoded decoded = Decode(file);
    EXPECT_EQ(decoded.frames.size(), std::size(kColours) * (from_settings ? 60u : 30u));
    fs::remove(file);
  }
}

}  // namespace
}  // namespace exporttest
