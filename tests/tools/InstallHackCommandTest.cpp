// `saverpack install-hack` run on a home folder of the test's own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "package/format/PackageWriter.h"
#include "support/Saver.h"
#include "tools/SaverpackFixture.h"

namespace {

const char* const kRuntime = SLIDESAVER_BINARY_DIR "/src/slidesaver";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A locker settings file as its settings tool writes one: other resources around a list.
const char* const kUserFile =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis:\t10\n";

class InstallHackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    home_ = fs::path(dir_.path().toStdString()) / "home";
    fs::create_directories(home_);
  }

  fs::path MakeSaver(const std::string& name, const std::string& title) {
    package::PackageDescription d;
    d.strings.Title = title;
    const fs::path path = fs::path(dir_.path().toStdString()) / name;
    EXPECT_TRUE(testsupport::WriteSaverFile(path.string(), d, kRuntime));
    return path;
  }

  // Runs install-hack (or `command`) on `arg` with HOME pointing at the test's folder;
  // returns the exit code.
  int Install(const fs::path& saver, std::string* out = nullptr) {
    return RunHackCommand("install-hack", saver.string(), out);
  }
  int Uninstall(const std::string& name, std::string* out = nullptr) {
    return RunHackCommand("uninstall-hack", name, out);
  }
  int RunHackCommand(const char* command, const std::string& arg, std::string* out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home_.string()));
    env.remove("XDG_DATA_HOME");
    process.setProcessEnvironment(env);
    process.start(kSaverpack, {command, QString::fromStdString(arg)});
    if (!process.waitForFinished(60000)) return -1;
    if (out) *out = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  fs::path Config() const { return home_ / ".xscreensaver"; }
  fs::path Backup() const { return home_ / ".xscreensaver.before-slidesaver"; }
  // Every file in the home folder whose name starts with ".xscreensaver".
  std::vector<std::string> SettingsFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".xscreensaver", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path HackCopy(const std::string& name) const {
    return home_ / ".local/share/slidesaver/hacks" / name;
  }

  QTemporaryDir dir_;
  fs::path home_;
};

TEST_F(InstallHackTest, AppendsToTheListAndKeepsEverythingElse) {
  Save(Config(), kUserFile);
  const fs::path saver = MakeSaver("Show.scr", "Holiday");
  std::string out;
  ASSERT_EQ(Install(saver, &out), 0);

  const fs::path hack = HackCopy("Show.scr");
  EXPECT_EQ(Load(hack), Load(saver));
  struct stat st;
  ASSERT_EQ(::stat(hack.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // The old last entry now continues onto ours; the rest is byte for byte as it was, so
  // "selected: 1" still names the same hack.
  std::string expected = kUserFile;
  const std::string old_last = "attraction --root\t\t\t    \\n\n";
  expected.replace(
      expected.find(old_last), old_last.size(),
      "attraction --root\t\t\t    \\n\\\n\t\t\t\t\"Holiday\"  " + hack.string() + " --root\t\\n\n");
  EXPECT_EQ(Load(Config()), expected);
  EXPECT_EQ(Load(Backup()), kUserFile);
  EXPECT_NE(out.find("xscreensaver-settings"), std::string::npos);
}

// What xscreensaver-settings makes of the list once it has saved it: a hack with a long
// title and path wrapped over three lines (here disabled by the user), the list ending with
// a separator and an empty line.
std::string AsTheSettingsToolWritesIt(const std::string& hack_path) {
  return "# XScreenSaver Preferences File\n"
         "# Written by xscreensaver-settings 6.06 for u on Tue Dec 15 21:54:01 2026.\n"
         "\n"
         "mode:\t\tone\n"
         "selected:\t1\n"
         "\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "- \"Holiday at the sea, the long version\"\t\t\t\t      \\\n"
         "\t\t\t\t  " +
         hack_path +
         "   \\\n"
         "\t\t\t\t  --root\t\t\t\t    \\n\\\n"
         "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
         "\n"
         "\n"
         "pointerHysteresis:  10\n";
}

TEST_F(InstallHackTest, InstallingAgainReplacesTheWrappedEntryWholeAndKeepsOneBackup) {
  Save(Config(), kUserFile);
  ASSERT_EQ(Install(MakeSaver("Show.scr", "Holiday")), 0);
  const std::string hack = HackCopy("Show.scr").string();
  // The user disables it and the settings tool saves the file in its own layout.
  const std::string saved = AsTheSettingsToolWritesIt(hack);
  Save(Config(), saved);

  ASSERT_EQ(Install(MakeSaver("Show.scr", "Summer")), 0);
  // The three lines of the entry are one now, still disabled; nothing else changed.
  std::string expected = saved;
  const size_t from = expected.find("\"Holiday");
  const size_t to = expected.find("--root", from) + 6;
  expected.replace(from, to - from, "\"Summer\"  " + hack + " --root");
  EXPECT_EQ(Load(Config()), expected);
  // One backup: the file from before the first change, whatever came after.
  EXPECT_EQ(Load(Backup()), kUserFile);
  EXPECT_EQ(SettingsFiles(),
            (std::vector<std::string>{".xscreensaver", ".xscreensaver.before-slidesaver"}));
}

TEST_F(InstallHackTest, TitlesAreWrittenAsUtf8) {
  Save(Config(), kUserFile);
  // A package made on Windows holds its title in the Windows code page.
  ASSERT_EQ(Install(MakeSaver("Cafe.scr", "Caf\xe9 Cr\xe8me")), 0);
  const std::string text = Load(Config());
  EXPECT_NE(text.find("\"Caf\xc3\xa9 Cr\xc3\xa8me\"  " + HackCopy("Cafe.scr").string()),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\xe9"), std::string::npos);
}

TEST_F(InstallHackTest, UninstallTakesTheEntryOutAndDeletesTheCopy) {
  const std::string hack = HackCopy("Show.scr").string();
  Save(Config(), kUserFile);
  ASSERT_EQ(Install(MakeSaver("Show.scr", "Holiday")), 0);
  std::string out;
  // Only the name counts: the original file may be gone.
  ASSERT_EQ(Uninstall("/nowhere/Show.scr", &out), 0);
  EXPECT_EQ(Load(Config()), kUserFile);
  EXPECT_FALSE(fs::exists(hack));
  EXPECT_NE(out.find("removed 1 entry"), std::string::npos) << out;
  // Nothing is left to remove.
  EXPECT_EQ(Uninstall("Show.scr"), 1);
  EXPECT_EQ(Load(Config()), kUserFile);

  // In the settings tool's layout, with the saver chosen: the choice is cleared, and the
  // hack after it keeps its place in the list by moving up.
  ASSERT_EQ(Install(MakeSaver("Show.scr", "Holiday")), 0);
  Save(Config(), AsTheSettingsToolWritesIt(hack));
  ASSERT_EQ(Uninstall("Show.scr", &out), 0);
  const std::string text = Load(Config());
  EXPECT_EQ(text.find(hack), std::string::npos) << text;
  EXPECT_NE(text.find("selected:\t-1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                      "- GL: \t\t\t\tsuperquadrics --root"),
            std::string::npos)
      << text;
  EXPECT_NE(out.find("choose another"), std::string::npos) << out;
  EXPECT_EQ(Load(Backup()), kUserFile);
}

TEST_F(InstallHackTest, FilesWithoutAListGetOneAndKeepTheirText) {
  const std::string settings_only = "timeout:\t0:05:00\nlock:\t\tFalse";  // no final newline
  struct Case {
    const char* name;
    bool exists;
    std::string text;
  };
  const Case cases[] = {
      {"no file", false, ""},
      {"settings only", true, settings_only},
      {"empty list", true, "programs:\nlock:\t\tFalse\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(home_);
    fs::create_directories(home_);
    if (c.exists) Save(Config(), c.text);
    ASSERT_EQ(Install(MakeSaver("Show.scr", "Holiday")), 0) << c.name;
    const std::string text = Load(Config());
    const std::string entry = "\"Holiday\"  " + HackCopy("Show.scr").string() + " --root\t\\n\n";
    EXPECT_EQ(Count(text, entry), 1u) << c.name << ":\n" << text;
    EXPECT_EQ(Count(text, "programs:"), 1u) << c.name;
    if (c.name == std::string("settings only")) {
      EXPECT_EQ(text.rfind(settings_only + "\n", 0), 0u);
    }
    if (c.name == std::string("empty list")) {
      EXPECT_EQ(text, "programs:\t\\\n\t\t\t\t" + entry + "lock:\t\tFalse\n");
    }
    EXPECT_EQ(fs::exists(Backup()), c.exists) << c.name;
  }
}

TEST_F(InstallHackTest, OutsideTextCannotBreakTheEntryOrTheCommand) {
  Save(Config(), kUserFile);
  ASSERT_EQ(Install(MakeSaver("My $(touch x) Show.scr", "Say \"hi\"\n\\n\\ now")), 0);
  const fs::path hack = HackCopy("My___touch_x__Show.scr");
  EXPECT_TRUE(fs::exists(hack));
  const std::string text = Load(Config());
  EXPECT_NE(text.find("\t\t\t\t\"Say hin now\"  " + hack.string() + " --root\t\\n\n"),
            std::string::npos)
      << text;
}

TEST_F(InstallHackTest, ALinkedSettingsFileStaysALink) {
  const fs::path real = fs::path(dir_.path().toStdString()) / "dotfiles" / "xscreensaver";
  Save(real, kUserFile);
  fs::create_symlink(real, Config());
  ASSERT_EQ(Install(MakeSaver("Show.scr", "Holiday")), 0);
  EXPECT_TRUE(fs::is_symlink(Config()));
  EXPECT_NE(Load(real).find("\"Holiday\""), std::string::npos);
}

TEST_F(InstallHackTest, RefusesWhatCannotRunAsAHackAndWritesNothing) {
  Save(Config(), kUserFile);
  const fs::path presentation = MakeSaver("Show.exe", "Holiday");
  const fs::path bare = fs::path(dir_.path().toStdString()) / "bare.scr";
  fs::copy_file(kRuntime, bare);
  EXPECT_EQ(Install(presentation), 1);
  EXPECT_EQ(Install(bare), 1);
  EXPECT_EQ(Install(fs::path(dir_.path().toStdString()) / "missing.scr"), 1);
  EXPECT_EQ(Load(Config()), kUserFile);
  EXPECT_FALSE(fs::exists(Backup()));
  EXPECT_FALSE(fs::exists(home_ / ".local/share/slidesaver/hacks"));
}

}  // namespace
