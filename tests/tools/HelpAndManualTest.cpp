// --help and --version of the programs, and the manual pages against what the programs
// and the README show: every command, option and environment variable they name is
// described in the manual too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "SlidesaverVersion.h"
#include "package/format/PackageWriter.h"
#include "support/Saver.h"
#include "tools/SaverpackFixture.h"

namespace {

const char* const kRuntime = SLIDESAVER_BINARY_DIR "/src/slidesaver";
const char* const kWatcher = SLIDESAVER_BINARY_DIR "/tools/idle/slidesaver-idle";

// Runs `program` without any display: a program that tried to reach one would fail.
ToolRun RunHeadless(const QString& program, const QStringList& args) {
  // Strips DISPLAY and WAYLAND_DISPLAY and forces Qt's xcb platform, so a program that initialised
  // its GUI before handling --help or --version would fail to connect instead of answering.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
  process.setProcessEnvironment(env);
  process.start(program, args);
  ToolRun run;
  // After 60 seconds without an exit, the ToolRun is returned as it was first made, with no output
  // read.
  if (!process.waitForFinished(60000)) return run;
  // A crash or kill gives -1, so it can never pass as a clean exit code of 0.
  run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

// A manual page's text with roff's escaped hyphens made plain.
std::string ManualText(const std::string& page) {
  std::string text = Load(fs::path(SLIDESAVER_BINARY_DIR) / "man" / page);
  // The search starts again at the same index because erasing the backslash moves the hyphen into
  // that place. For example "\-\-help" becomes "--help" after two erases.
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  return text;
}

// Options ("--name", "-o", "/s") and environment variables named in `text`.
std::set<std::string> NamesIn(const std::string& text) {
  // The lookbehind skips names that follow a word character, '/' or '-'. So "re-run" gives no
  // "-run" and "a/b" gives no "/b". The pattern matches "--seconds", "-o", "/s" and
  // "$SLIDESAVER_X"; a leading '$' is dropped later, so a variable counts once whether or not it
  // was written with one.
  static const QRegularExpression kName(
      QStringLiteral("(?<![\\w/-])(--?[a-z][a-z-]*|/[a-z]\\b|"
                     "\\$?(?:XDG|SLIDESAVER|XSCREENSAVER)_[A-Z_]+)"));
  std::set<std::string> names;
  auto it = kName.globalMatch(QString::fromStdString(text));
  while (it.hasNext()) {
    QString name = it.next().captured(1);
    if (name.startsWith('$')) name.remove(0, 1);
    names.insert(name.toStdString());
  }
  return names;
}

// The version must be the exact line. Every command must appear as "saverpack CMD " in the overall
// help. Both "--help" and "-h", before or after another argument, must print that command's usage
// to stdout, exit 0, and write nothing to stderr.
TEST(Help, SaverpackAnswersHelpAndVersionForEveryCommand) {
  const ToolRun version = Saverpack({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("saverpack ") + kSlidesaverVersion + "\n");
  const ToolRun help = Saverpack({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"build", "info", "extract", "rebase", "new", "install-hack",
                              "uninstall-hack", "render-effect"}) {
    SCOPED_TRACE(command);
    EXPECT_NE(help.out.find(std::string("saverpack ") + command + " "), std::string::npos);
    for (const char* flag : {"--help", "-h"}) {
      // Before and after the command's own arguments.
      for (const QStringList& args :
           {QStringList{command, flag}, QStringList{command, "x", flag}}) {
        const ToolRun run = Saverpack(args);
        EXPECT_EQ(run.code, 0) << run.err;
        // rfind with position 0 can only match at the start, so comparing the result with 0 checks
        // that the output begins with the usage text.
        EXPECT_EQ(run.out.rfind(std::string("usage: saverpack ") + command + " ", 0), 0u)
            << run.out;
        EXPECT_EQ(run.err, "");
      }
    }
  }
}

TEST(Help, TheRunTimeAnswersHelpAndVersionWithoutADisplayOrAPackage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The saver file holds the run-time plus a package titled "Show". Both it and the bare run-time
  // must answer help even after "/s" or a "--package" naming a file that does not exist.
  const std::string saver = dir.filePath("Show.scr").toStdString();
  package::PackageDescription d;
  d.strings.Title = "Show";
  ASSERT_TRUE(testsupport::WriteSaverFile(saver, d, kRuntime));
  for (const std::string& program : {std::string(kRuntime), saver}) {
    SCOPED_TRACE(program);
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"/s", "--help"},
                                    QStringList{"--package", "x.scr", "--help"}}) {
      const ToolRun help = RunHeadless(QString::fromStdString(program), args);
      EXPECT_EQ(help.code, 0) << help.err;
      EXPECT_EQ(help.out.rfind("usage: ", 0), 0u) << help.out;
      EXPECT_EQ(help.err, "");
    }
    const ToolRun version = RunHeadless(QString::fromStdString(program), {"--version"});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, std::string("slidesaver ") + kSlidesaverVersion + "\n");
  }
}

TEST(Help, TheIdleWatcherAnswersHelpAndVersionWithoutADesktop) {
  const ToolRun help = RunHeadless(kWatcher, {"--help"});
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("usage: ", 0), 0u) << help.out;
  const ToolRun version = RunHeadless(kWatcher, {"--version"});
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_EQ(version.out, std::string("slidesaver-idle ") + kSlidesaverVersion + "\n");
  // An unknown option is a usage error and exits with 2.
  EXPECT_EQ(RunHeadless(kWatcher, {"--no-such-option"}).code, 2);
}

TEST(Manual, DescribesWhatTheProgramsAndTheReadmeShow) {
  // The version is searched for between double quotes, as the manual pages write it.
  const std::string version = std::string("\"slidesaver ") + kSlidesaverVersion + "\"";
  const std::string saverpack_page = ManualText("saverpack.1");
  const std::string runtime_page = ManualText("slidesaver.1");
  ASSERT_FALSE(saverpack_page.empty());
  ASSERT_FALSE(runtime_page.empty());
  EXPECT_NE(saverpack_page.find(version), std::string::npos);
  EXPECT_NE(runtime_page.find(version), std::string::npos);

  // saverpack: its commands and options, from --help and from the README's command lines.
  std::string saverpack_shows = Saverpack({"--help"}).out;
  const std::string readme = Load(fs::path(SLIDESAVER_SOURCE_DIR) / "README.md");
  std::string readme_runtime;
  // Each pass takes one README line, and start moves past its newline. A last line with no newline
  // ends at the size of the text.
  for (size_t start = 0; start < readme.size();) {
    size_t end = readme.find('\n', start);
    if (end == std::string::npos) end = readme.size();
    const std::string line = readme.substr(start, end - start);
    const size_t tool = line.find("saverpack ");
    // A code line is indented by four spaces and its first non-space text is "saverpack ". Its
    // text is kept up to any '#'; with no '#', find gives npos and substr keeps the rest of the
    // line.
    if (line.rfind("    ", 0) == 0 && tool == line.find_first_not_of(' ')) {
      saverpack_shows += line.substr(tool, line.find('#') - tool) + "\n";
    }
    // Lines that mention the run-time, NAME.scr or a SLIDESAVER_ variable feed the slidesaver.1
    // check. This happens only when they do not also name saverpack.
    const bool runtime_line = line.find("slidesaver ") != std::string::npos ||
                              line.find("NAME.scr") != std::string::npos ||
                              line.find("SLIDESAVER_") != std::string::npos;
    if (runtime_line && tool == std::string::npos) {
      readme_runtime += line + "\n";
    }
    start = end + 1;
  }
  // Each command is captured from a line that starts with "saverpack NAME". The manual page must
  // show each one in bold, as ".B NAME".
  static const QRegularExpression kCommand(QStringLiteral("^\\s*saverpack ([a-z][a-z-]+)"),
                                           QRegularExpression::MultilineOption);
  auto commands = kCommand.globalMatch(QString::fromStdString(saverpack_shows));
  while (commands.hasNext()) {
    const std::string command = commands.next().captured(1).toStdString();
    EXPECT_NE(saverpack_page.find(".B " + command), std::string::npos)
        << "saverpack.1 has no command " << command;
  }
  for (const std::string& name : NamesIn(saverpack_shows)) {
    EXPECT_NE(saverpack_page.find(name), std::string::npos) << "saverpack.1 does not name " << name;
  }

  // The run-time: its switches, environment variables and exit statuses.
  const std::string runtime_shows = RunHeadless(kRuntime, {"--help"}).out + readme_runtime;
  for (const std::string& name : NamesIn(runtime_shows)) {
    EXPECT_NE(runtime_page.find(name), std::string::npos) << "slidesaver.1 does not name " << name;
  }
  // The manual must list each exit status as a number followed by "when".
  for (const char* status : {"1 ", "2 ", "3 "}) {
    EXPECT_NE(runtime_page.find(std::string(status) + "when"), std::string::npos)
        << "slidesaver.1 gives no exit status " << status;
  }
  for (const char* key : {"F1", "F2", "Esc", "Page Up", "Backspace"}) {
    EXPECT_NE(runtime_page.find(key), std::string::npos) << "slidesaver.1 names no " << key;
  }

  // The idle watcher: its options and exit statuses.
  const std::string watcher_page = ManualText("slidesaver-idle.1");
  ASSERT_FALSE(watcher_page.empty());
  EXPECT_NE(watcher_page.find(version), std::string::npos);
  for (const std::string& name : NamesIn(RunHeadless(kWatcher, {"--help"}).out)) {
    EXPECT_NE(watcher_page.find(name), std::string::npos)
        << "slidesaver-idle.1 does not name " << name;
  }
  // The idle watcher's page must describe statuses 0 to 2, matching the 2 its unknown-option test
  // expects.
  for (const char* status : {"0 ", "1 ", "2 "}) {
    EXPECT_NE(watcher_page.find(std::string(status) + "when"), std::string::npos)
        << "slidesaver-idle.1 gives no exit status " << status;
  }
}

}  // namespace
