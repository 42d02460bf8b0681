// Where the run-time looks for the Flash helper: beside itself in a build tree, relative to
// itself once installed, then where the build recorded it, so that a saver copied out of
// either still finds one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/FlashControl.h"

namespace platform {
namespace {

void MakePlayer(const QString& dir, bool with_script = true) {
  ASSERT_TRUE(QDir().mkpath(dir + "/ruffle"));
  QFile host(dir + "/slidesaver-flashhost");
  ASSERT_TRUE(host.open(QIODevice::WriteOnly));
  host.close();
  host.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile page(dir + "/flashhost.html");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  if (with_script) {
    QFile script(dir + "/ruffle/ruffle.js");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  }
}

QString FirstComplete(const QStringList& candidates) {
  for (const QString& dir : candidates) {
    if (IsCompleteFlashPlayer(dir)) return dir;
  }
  return {};
}

TEST(FlashPlayerDir, LooksBesideThenRelativeThenWhereTheBuildRecordedIt) {
  EXPECT_EQ(FlashPlayerCandidates("/opt/ss/bin", "../libexec/slidesaver",
                                  "/opt/ss/libexec/slidesaver", "/src/build/src/flashplayer"),
            (QStringList{"/opt/ss/bin/flashplayer", "/opt/ss/libexec/slidesaver",
                         "/src/build/src/flashplayer"}));
  EXPECT_EQ(FlashPlayerCandidates("/home/u/hacks", "../libexec/slidesaver",
                                  "/opt/ss/libexec/slidesaver", ""),
            (QStringList{"/home/u/hacks/flashplayer", "/home/u/libexec/slidesaver",
                         "/opt/ss/libexec/slidesaver"}));
}

TEST(FlashPlayerDir, AnInstalledPlayerIsFoundOnceTheBuildTreeIsGone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString prefix = dir.filePath("prefix");
  const QString installed = prefix + "/libexec/slidesaver";
  MakePlayer(installed);
  const QString gone_build = dir.filePath("build/src/flashplayer");
  // The installed run-time, and a saver copied to the user's hacks folder.
  EXPECT_EQ(FirstComplete(FlashPlayerCandidates(prefix + "/bin", "../libexec/slidesaver", installed,
                                                gone_build)),
            installed);
  EXPECT_EQ(FirstComplete(FlashPlayerCandidates(dir.filePath("home/hacks"), "../libexec/slidesaver",
                                                installed, gone_build)),
            installed);
  // An incomplete one does not count.
  const QString partial = dir.filePath("partial");
  MakePlayer(partial, false);
  EXPECT_FALSE(IsCompleteFlashPlayer(partial));
  EXPECT_TRUE(IsCompleteFlashPlayer(installed));
}

}  // namespace
}  // namespace platform
