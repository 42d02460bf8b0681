// Every command that cannot read its file says so in one line that names the command and
// the file, and fails with status 1.
#include <gtest/gtest.h>

#include "tools/SaverpackFixture.h"

namespace {

class CommandErrorsTest : public SaverpackTest {};

// Runs saverpack once per command on a file that does not exist, then checks the exit status and
// how stderr begins.
TEST_F(CommandErrorsTest, NameTheCommandAndTheFile) {
  const QString missing = Q(dir_ / "missing.scr");
  const QString out = Q(dir_ / "out");
  const QString home = Q(dir_ / "home");
  struct Case {
    QStringList args;
    QString file;  // named in the message
  };
  const Case cases[] = {
      {{"info", missing}, missing},
      {{"extract", missing, "-o", out}, missing},
      {{"build", Q(dir_ / "missing.json"), "-o", out + ".scr", "--runtime", Q(runtime_)},
       Q(dir_ / "missing.json")},
      {{"rebase", missing, "-o", out + ".scr", "--runtime", Q(runtime_)}, missing},
      {{"new", Q(dir_ / "no-folder"), "-o", out + ".scr", "--runtime", Q(runtime_)},
       Q(dir_ / "no-folder")},
      {{"install-hack", missing}, missing},
      {{"install-idle", missing}, missing},
      {{"render-effect", "--effect", "1", "--size", "8x8", "--from", Q(dir_ / "missing.png"), "-o",
        out},
       Q(dir_ / "missing.png")},
      {{"thumbnail", missing, out + ".png"}, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders point into the test's folder, so commands that install into a
    // user's folders touch only that folder.
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    // With Qt's default warnings off, stderr can start with the command's own message, which the
    // prefix check below needs.
    env.insert("QT_LOGGING_RULES", "default.warning=false");
    process.setProcessEnvironment(env);
    process.start(kSaverpack, c.args);
    // ASSERT ends the whole test at the first command that does not finish within 60 s.
    ASSERT_TRUE(process.waitForFinished(60000));
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 1) << err;
    const std::string command = "saverpack " + c.args.front().toStdString() + ": ";
    // rfind from position 0 only matches at the start, so this checks that stderr begins with, for
    // example, "saverpack info: ".
    EXPECT_EQ(err.rfind(command, 0), 0u) << err;
    EXPECT_NE(err.find(c.file.toStdString()), std::string::npos) << err;
  }
}

}  // namespace
