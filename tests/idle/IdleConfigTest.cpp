/*
 * Tests the idle settings file: ParseIdleConfig turns KEY=VALUE text into a saver path, an idle
 * time in seconds and an on/off switch, or refuses it with an error naming the offending line.
 * Text from FormatIdleConfig, written to disk, must come back unchanged through LoadIdleConfig.
 * IdleConfigPath is built from XDG_CONFIG_HOME, or from HOME/.config when that variable is unset.
 */
#include "idle/IdleConfig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include "support/EnvGuard.h"

namespace idle {
namespace {

struct GoodCase {
  const char* text;
  int after_seconds;
  bool enabled;
};

TEST(IdleConfig, ReadsSaverTimeAndSwitch) {
  // With no time given the default is 600 seconds, and minutes are multiplied by 60 (3 gives 180).
  // A seconds key wins over minutes in either order: minutes=3 then seconds=7 gives 7, and
  // seconds=90 then minutes=1 gives 90. Comments, blank lines, spaces around key and value, a CRLF
  // ending and a last line without a newline are all accepted; 1440 minutes (86400 s) is accepted.
  const GoodCase cases[] = {
      {"saver=/a/Show.scr\n", 600, true},
      {"saver=/a/Show.scr\nminutes=3\n", 180, true},
      {"# comment\n\n saver = /a/Show.scr \nminutes=3\nseconds=7\nenabled=false\n", 7, false},
      {"seconds=90\nsaver=/a/Show.scr\nminutes=1\r\n", 90, true},
      {"saver=/a/Show.scr\nminutes=1440\nenabled=true", 86400, true},
  };
  for (const GoodCase& c : cases) {
    const base::Result<IdleConfig> config = ParseIdleConfig(c.text);
    ASSERT_TRUE(config.ok()) << c.text << ": " << config.error();
    EXPECT_EQ(config->saver, "/a/Show.scr") << c.text;
    EXPECT_EQ(config->after_seconds, c.after_seconds) << c.text;
    EXPECT_EQ(config->enabled, c.enabled) << c.text;
  }
}

TEST(IdleConfig, RefusesBadFilesWithTheLineAtFault) {
  // The expected text only has to appear somewhere in the error, so messages may say more. Lines
  // count from 1. Minutes outside 1..1440 or with trailing characters are refused, as are negative
  // or too-large seconds and an enabled value other than true or false.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no saver"},
      {"minutes=5\n", "no saver"},
      {"saver=Show.scr\n", "line 1: the saver must be an absolute path"},
      {"saver=/a.scr\nminutes=0\n", "line 2: minutes"},
      {"saver=/a.scr\nminutes=1441\n", "line 2: minutes"},
      {"saver=/a.scr\nminutes=5x\n", "line 2: minutes"},
      {"saver=/a.scr\nseconds=-1\n", "line 2: seconds"},
      {"saver=/a.scr\nseconds=99999999999\n", "line 2: seconds"},
      {"saver=/a.scr\nenabled=yes\n", "line 2: enabled"},
      {"saver=/a.scr\ncolour=red\n", "line 2: unknown key colour"},
      {"saver=/a.scr\njust text\n", "line 2: expected KEY=VALUE"},
  };
  for (const auto& [text, expected] : cases) {
    const base::Result<IdleConfig> config = ParseIdleConfig(text);
    EXPECT_FALSE(config.ok()) << text;
    EXPECT_NE(config.error().find(expected), std::string::npos) << text << " -> " << config.error();
  }
}

TEST(IdleConfig, WrittenFileReadsBackTheSame) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("idle.conf").toStdString();
  for (const IdleConfig& config :
       {IdleConfig{"/home/a b/Show.scr", 300, true}, IdleConfig{"/x.scr", 75, false}}) {
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadIdleConfig reads it. Binary mode writes the formatted text byte for byte.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << FormatIdleConfig(config);
    const base::Result<IdleConfig> back = LoadIdleConfig(path);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->saver, config.saver);
    EXPECT_EQ(back->after_seconds, config.after_seconds);
    EXPECT_EQ(back->enabled, config.enabled);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"idle.conf"});  // no temp left
}

TEST(IdleConfig, PathFollowsTheConfigHome) {
  testsupport::EnvGuard env;
  env.Set("XDG_CONFIG_HOME", "/c");
  EXPECT_EQ(IdleConfigPath(), "/c/slidesaver/idle.conf");
  // HOME is consulted only once XDG_CONFIG_HOME is gone, so the second expectation checks the
  // fallback.
  env.Unset("XDG_CONFIG_HOME");
  env.Set("HOME", "/h");
  EXPECT_EQ(IdleConfigPath(), "/h/.config/slidesaver/idle.conf");
}

}  // namespace
}  // namespace idle
