/*
 * Tests a registry kept as a text file. RegistryKey opens a backslash-separated key path in a hive
 * file and reads, writes and deletes typed DWORD and string values, with names matched
 * case-insensitively. The format is also tested directly through ParseRegistry, SerializeRegistry
 * and SalvageRegistry. Other tests cover a damaged file being copied aside and rewritten from what
 * still parses, concurrent processes adding values without losing any, a read-only mode that never
 * writes, and a failed save that changes nothing. Each fixture test points XDG_CONFIG_HOME at a
 * scratch folder, so only that folder is touched.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/FileSizeLimit.h"
#include "support/EnvGuard.h"
#include "support/Files.h"
#include "support/Ok.h"

namespace {

using platform::RegistryKey;
using platform::RegType;
using testsupport::EnvGuard;
using testsupport::Ok;
using testsupport::ScratchDir;

// Each test gets its own ScratchDir and EnvGuard; SetUp points XDG_CONFIG_HOME at the scratch
// folder, so the current-user hive resolves to file().
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_CONFIG_HOME", dir_.path()); }

  // The user hive the code under test is expected to pick once SetUp has set XDG_CONFIG_HOME: a
  // registry file in the program's folder under that directory.
  std::string file() const { return dir_ / "slidesaver/registry"; }

  // Opens a key of the current user's hive, failing the test when that does not work.
  RegistryKey OpenUserKey(std::string_view path, bool create = true) {
    RegistryKey key;
    // EXPECT rather than ASSERT, because ASSERT only works in functions returning void; on failure
    // the test is already marked failed and carries on with an unopened key.
    EXPECT_TRUE(Ok(key.Open(platform::RegistryHive::kCurrentUser, path, create)));
    EXPECT_TRUE(key.is_open());
    return key;
  }

  // Sorted listing of the hive's folder, compared against exactly registry and registry.lock to
  // prove no per-key file, temporary file or stray copy was left behind.
  std::vector<std::string> FilesInConfigFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "slidesaver"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_;
  EnvGuard env_;
};

// With XDG_CONFIG_HOME unset, the user hive falls back to HOME/.config; the machine hive is
// expected at a fixed path under /etc.
TEST_F(RegistryTest, HiveFilesFollowTheConfigHome) {
  EXPECT_EQ(platform::RegistryFilePath(platform::RegistryHive::kCurrentUser), file());
  env_.Unset("XDG_CONFIG_HOME");
  env_.Set("HOME", dir_.path());
  EXPECT_EQ(platform::RegistryFilePath(platform::RegistryHive::kCurrentUser),
            dir_ / ".config/slidesaver/registry");
  EXPECT_EQ(platform::RegistryFilePath(platform::RegistryHive::kLocalMachine),
            "/etc/slidesaver/registry");
}

// The text is built with an explicit length, then a NUL and "end" are appended, so it carries CR
// LF, '=', '%', brackets, '#', a backslash and an embedded NUL through the file's escaping.
TEST_F(RegistryTest, ValuesSurviveAReopenWithTheirTypes) {
  const std::string odd_text =
      std::string("line\r\nbreak = 100% [x] #\\ \x01\xE9\xFF", 25) + std::string(1, '\0') + "end";
  {
    RegistryKey key = OpenUserKey("\\Software\\Velmora\\My Saver");
    ASSERT_TRUE(Ok(key.WriteDword("Seconds", 12)));
    // The top of the DWORD range must survive the text form; one more, 4294967296, is rejected by
    // the parser test below.
    ASSERT_TRUE(Ok(key.WriteDword("Big", 0xFFFFFFFFu)));
    ASSERT_TRUE(Ok(key.WriteString("Effect", odd_text)));
    ASSERT_TRUE(Ok(key.WriteString("Empty", "")));
  }
  // Reopened without the leading backslash and without create; empty path components are dropped,
  // so both spellings name one key.
  RegistryKey key = OpenUserKey("Software\\Velmora\\My Saver", false);
  // Names come back in the order they were first written, not sorted.
  EXPECT_EQ(key.ValueNames(), (std::vector<std::string>{"Seconds", "Big", "Effect", "Empty"}));
  EXPECT_EQ(key.GetDataType("Seconds"), RegType::kDword);
  EXPECT_EQ(key.GetDataType("Effect"), RegType::kString);
  // A missing value reports kNone rather than an error.
  EXPECT_EQ(key.GetDataType("Missing"), RegType::kNone);

  const base::Result<uint32_t> seconds = key.ReadDword("Seconds");
  ASSERT_TRUE(Ok(seconds));
  EXPECT_EQ(seconds.value(), 12u);
  const base::Result<uint32_t> big = key.ReadDword("Big");
  ASSERT_TRUE(Ok(big));
  EXPECT_EQ(big.value(), 0xFFFFFFFFu);
  const base::Result<std::string> effect = key.ReadString("Effect");
  ASSERT_TRUE(Ok(effect));
  EXPECT_EQ(effect.value(), odd_text);
  const base::Result<std::string> empty = key.ReadString("Empty");
  ASSERT_TRUE(Ok(empty));
  EXPECT_EQ(empty.value(), "");
}

TEST_F(RegistryTest, WrongTypeAndMissingValuesAreErrors) {
  RegistryKey key = OpenUserKey("Software\\Velmora\\T");
  ASSERT_TRUE(Ok(key.WriteString("Seconds", "10")));
  ASSERT_TRUE(Ok(key.WriteDword("Effect", 1)));
  const base::Result<uint32_t> seconds = key.ReadDword("Seconds");
  EXPECT_FALSE(seconds.ok());
  // A read of the wrong type fails with a message naming the value, and a missing value's message
  // contains "missing", so callers can tell the two cases apart.
  EXPECT_NE(seconds.error().find("Seconds"), std::string::npos) << seconds.error();
  const base::Result<std::string> effect = key.ReadString("Effect");
  EXPECT_FALSE(effect.ok());
  EXPECT_NE(effect.error().find("Effect"), std::string::npos) << effect.error();
  const base::Result<uint32_t> nothing = key.ReadDword("Nothing");
  EXPECT_FALSE(nothing.ok());
  EXPECT_NE(nothing.error().find("missing"), std::string::npos) << nothing.error();

  // A write replaces the value whatever its type was.
  ASSERT_TRUE(Ok(key.WriteDword("Seconds", 10)));
  const base::Result<uint32_t> written = key.ReadDword("Seconds");
  ASSERT_TRUE(Ok(written));
  EXPECT_EQ(written.value(), 10u);
}

// A missing key opened without create is not an error: the status is ok, the key stays closed, and
// the hive file is not even created.
TEST_F(RegistryTest, OpeningWithoutCreateLeavesNoTrace) {
  RegistryKey key;
  EXPECT_TRUE(Ok(key.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora\\X", false)));
  EXPECT_FALSE(key.is_open());
  EXPECT_FALSE(std::filesystem::exists(file()));

  // Creating a deep key makes its ancestors openable, while Y, a sibling that was never created,
  // still opens as absent.
  OpenUserKey("Software\\Velmora\\X\\PlayList");
  // Keys above a created one exist too; siblings do not.
  EXPECT_TRUE(Ok(key.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora", false)));
  EXPECT_TRUE(key.is_open());
  EXPECT_TRUE(Ok(key.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora\\Y", false)));
  EXPECT_FALSE(key.is_open());
}

// Key paths and value names match case-insensitively; the write under another spelling replaces
// the value but keeps the first spelling, ExitESC.
TEST_F(RegistryTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  RegistryKey key = OpenUserKey("Software\\Velmora\\Saver");
  ASSERT_TRUE(Ok(key.WriteDword("ExitESC", 1)));
  ASSERT_TRUE(Ok(key.WriteDword("exitesc", 0)));
  RegistryKey again = OpenUserKey("SOFTWARE\\velmora\\SAVER", false);
  EXPECT_EQ(again.ValueNames(), std::vector<std::string>{"ExitESC"});
  const base::Result<uint32_t> number = again.ReadDword("EXITesc");
  ASSERT_TRUE(Ok(number));
  EXPECT_EQ(number.value(), 0u);
}

// Titles come from packages, so key and value names may hold anything. None of them may
// reach the file system as a name or leak into another key.
TEST_F(RegistryTest, OddNamesStayInsideTheFile) {
  const std::string names[] = {
      "a/b",      "..",     "../../etc/passwd", "line\nbreak",   "x=y", "[section]",
      "#comment", "100%41", " spaced ",         "\xC3\xA9t\xE9", "."};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RegistryKey key = OpenUserKey("\\Software\\Velmora\\" + name);
    ASSERT_TRUE(Ok(key.WriteString(name, "value of " + name)));
  }
  // Every odd name was used both as the last key component and as a value name; finding only the
  // hive and its lock file proves none became a file or folder.
  EXPECT_EQ(FilesInConfigFolder(), (std::vector<std::string>{"registry", "registry.lock"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RegistryKey key = OpenUserKey("\\Software\\Velmora\\" + name, false);
    EXPECT_EQ(key.ValueNames(), std::vector<std::string>{name});
    const base::Result<std::string> text = key.ReadString(name);
    ASSERT_TRUE(Ok(text));
    EXPECT_EQ(text.value(), "value of " + name);
  }
  // ".." is a key of that name, not the key above.
  RegistryKey top = OpenUserKey("\\Software", false);
  // Software itself holds no values, so no write under a ".." key escaped into it.
  EXPECT_TRUE(top.ValueNames().empty());
}

// DeleteValue matches case-insensitively (ITEM1 removes item1), and deleting an absent value
// (item7) still reports success.
TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  RegistryKey key = OpenUserKey("Software\\Velmora\\T\\PlayList");
  for (const char* name : {"item0", "item1", "item2"}) ASSERT_TRUE(Ok(key.WriteString(name, name)));
  ASSERT_TRUE(Ok(key.DeleteValue("ITEM1")));
  EXPECT_TRUE(Ok(key.DeleteValue("item7")));
  RegistryKey again = OpenUserKey("Software\\Velmora\\T\\PlayList", false);
  EXPECT_EQ(again.ValueNames(), (std::vector<std::string>{"item0", "item2"}));
}

// Both keys are opened before either writes; since A and B must both survive, a write cannot save
// the file from a view taken at open time.
TEST_F(RegistryTest, TwoHoldersOfOneKeyDoNotLoseEachOthersWrites) {
  RegistryKey first = OpenUserKey("Software\\Velmora\\T");
  RegistryKey second = OpenUserKey("Software\\Velmora\\T");
  ASSERT_TRUE(Ok(first.WriteDword("A", 1)));
  ASSERT_TRUE(Ok(second.WriteDword("B", 2)));
  RegistryKey reader = OpenUserKey("Software\\Velmora\\T", false);
  EXPECT_EQ(reader.ValueNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RegistryTest, ConcurrentProcessesKeepEveryValue) {
  constexpr int kProcesses = 4;
  constexpr int kValuesEach = 25;
  // The parent creates the key first, so every child can open it without create and fail if it is
  // absent.
  OpenUserKey("Software\\Velmora\\T");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RegistryKey key;
      bool ok =
          key.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora\\T", false).ok() &&
          key.is_open();
      for (int i = 0; ok && i < kValuesEach; ++i)
        ok = key.WriteDword("p" + std::to_string(p) + "v" + std::to_string(i),
                            static_cast<uint32_t>(i))
                 .ok();
      // _exit skips the atexit handlers and test teardown the child inherited from the parent; the
      // child reports only through its exit status.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryKey key = OpenUserKey("Software\\Velmora\\T", false);
  // 4 processes times 25 distinct names gives 100; any fewer means one process's save lost
  // another's values.
  EXPECT_EQ(key.ValueNames().size(), static_cast<size_t>(kProcesses * kValuesEach));
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideAndWhatStillParsesCarriedOver) {
  // The dword "oops", the noise line and the unterminated Broken key line are damaged in
  // themselves; the following Mute and Lost come after damage with no good key line in between, so
  // they are dropped too. Each good key line ends the damaged stretch, so Effect, decoded from
  // %01%05 to two bytes, and Third's Mute survive.
  const std::string damaged =
      "# slidesaver registry 1\n"
      "[Software\\Velmora\\T]\n"
      "Stretch=dword:3\n"
      "Seconds=dword:oops\n"
      "Mute=dword:1\n"  // after a bad line: it may belong to a lost key, so it is dropped
      "[Software\\Velmora\\Other Saver]\n"
      "Effect=string:%01%05\n"
      "\x01\x02 noise\n"
      "[Software\\Velmora\\Broken\n"
      "Lost=dword:1\n"  // its key line is bad: it must not land in Other Saver
      "[Software\\Velmora\\Third]\n"
      "Mute=dword:1\n";
  std::filesystem::create_directories(dir_ / "slidesaver");
  std::ofstream(file(), std::ios::binary) << damaged;

  ::testing::internal::CaptureStderr();
  // Opening the damaged hive still succeeds: the open salvages and rewrites the file instead of
  // failing.
  RegistryKey key;
  ASSERT_TRUE(Ok(key.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora\\T", false)));
  ASSERT_TRUE(key.is_open());
  const std::string said = ::testing::internal::GetCapturedStderr();

  // One message names the file, every bad line and the copy kept aside.
  std::vector<std::string> kept;
  for (const std::string& name : FilesInConfigFolder())
    if (name.starts_with("registry.damaged-")) kept.push_back(name);
  // Exactly one registry.damaged- copy exists, and it holds the original bytes unchanged.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(testsupport::ReadFileString(dir_ / ("slidesaver/" + kept[0])), damaged);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  for (const std::string& part :
       {file(), kept[0], std::string("line 4"), std::string("line 5"), std::string("line 8"),
        std::string("line 9"), std::string("line 10")}) {
    EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;
  }

  // The saver's good value and the other savers' values are all still there.
  EXPECT_FALSE(key.ValueExists("Seconds"));
  EXPECT_FALSE(key.ValueExists("Mute"));
  const base::Result<uint32_t> stretch = key.ReadDword("Stretch");
  ASSERT_TRUE(Ok(stretch));
  EXPECT_EQ(stretch.value(), 3u);
  const base::Result<std::string> effects =
      OpenUserKey("Software\\Velmora\\Other Saver", false).ReadString("Effect");
  ASSERT_TRUE(Ok(effects));
  EXPECT_EQ(effects.value(), std::string("\x01\x05"));
  // Lost followed the broken key line, so it must not attach to Other Saver, the last good key
  // above it.
  EXPECT_FALSE(OpenUserKey("Software\\Velmora\\Other Saver", false).ValueExists("Lost"));
  EXPECT_TRUE(OpenUserKey("Software\\Velmora\\Third", false).ValueExists("Mute"));

  // The new file is whole again, and saves never touch the kept copy.
  EXPECT_TRUE(platform::ParseRegistry(testsupport::ReadFileString(file())).ok());
  ASSERT_TRUE(Ok(key.WriteDword("Seconds", 3)));
  EXPECT_EQ(testsupport::ReadFileString(dir_ / ("slidesaver/" + kept[0])), damaged);
}

// However a key line is damaged, the values under it never move into the key above: they
// are dropped, and stay only in the copy kept aside.
TEST_F(RegistryTest, ValuesOfADamagedKeyLineNeverMoveIntoAnotherKey) {
  // Each case damages only the Below key line, in a different way. Above must keep its own Seconds
  // of 42 rather than take Below's 7, and After's good key line restores normal parsing, so Loop
  // survives.
  const std::string head =
      "# slidesaver registry 1\n"
      "[Software\\Velmora\\Above]\n"
      "Seconds=dword:42\n"
      "Effect=string:%01\n";
  const std::string below =
      "Seconds=dword:7\n"
      "ExitESC=dword:0\n";
  const std::string tail =
      "[Software\\Velmora\\After]\n"
      "Loop=dword:1\n";
  const std::string key_line = "[Software\\Velmora\\Below]\n";
  const struct {
    const char* damage;
    std::string text;
  } cases[] = {
      {"first byte changed", head + "X" + key_line.substr(1) + below + tail},
      {"NUL bytes before it", head + std::string(3, '\0') + key_line + below + tail},
      {"last bracket lost", head + "[Software\\Velmora\\Below\n" + below + tail},
      {"joined to the line above", head.substr(0, head.size() - 1) + key_line + below + tail},
      // A comment is no damage of its own; with damage elsewhere it may be a lost key line.
      {"turned into a comment", head + "#" + key_line.substr(1) + below + tail + "noise\n"},
  };
  // Removing the folder each round drops the previous round's rewritten file and kept copy, so
  // every case starts from its own damaged text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    std::filesystem::remove_all(dir_ / "slidesaver");
    std::filesystem::create_directories(dir_ / "slidesaver");
    std::ofstream(file(), std::ios::binary) << c.text;

    ::testing::internal::CaptureStderr();
    RegistryKey above;
    ASSERT_TRUE(
        Ok(above.Open(platform::RegistryHive::kCurrentUser, "Software\\Velmora\\Above", false)));
    ASSERT_TRUE(above.is_open());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("was damaged"), std::string::npos) << said;

    const base::Result<uint32_t> seconds = above.ReadDword("Seconds");
    ASSERT_TRUE(Ok(seconds));
    EXPECT_EQ(seconds.value(), 42u);
    EXPECT_FALSE(above.ValueExists("ExitESC"));
    EXPECT_TRUE(OpenUserKey("Software\\Velmora\\After", false).ValueExists("Loop"));
    // Wherever else the values went, they are not in any key of the new file.
    const std::string rewritten = testsupport::ReadFileString(file());
    EXPECT_EQ(rewritten.find("=dword:7"), std::string::npos) << rewritten;
    EXPECT_EQ(rewritten.find("ExitESC"), std::string::npos) << rewritten;
  }
}

// The store the settings are given: keys of its own file, a missing key no error, and a
// read-only file never written.
TEST_F(RegistryTest, StoreOpensKeysOfItsOwnFile) {
  const std::string own = dir_ / "own/registry";
  // The second argument is the read-only flag: false here, true for read_only below.
  const platform::RegistryStore store(own, false);
  EXPECT_EQ(store.Location(), own);
  // OpenKey without create on a missing key yields ok with a null pointer and does not create the
  // file.
  base::Result<std::unique_ptr<base::StoredKey>> missing = store.OpenKey("Software\\T", false);
  ASSERT_TRUE(Ok(missing));
  EXPECT_EQ(missing.value(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(own));

  base::Result<std::unique_ptr<base::StoredKey>> made = store.OpenKey("Software\\T", true);
  ASSERT_TRUE(Ok(made));
  ASSERT_NE(made.value(), nullptr);
  // WriteValues takes a batch of entries in the same name, type, dword, text order that RegValue
  // is built with below.
  ASSERT_TRUE(Ok(made.value()->WriteValues({{"Seconds", RegType::kDword, 7, {}}})));
  EXPECT_FALSE(std::filesystem::exists(file()));  // not the user's hive

  const platform::RegistryStore read_only(own, true);
  base::Result<std::unique_ptr<base::StoredKey>> again = read_only.OpenKey("Software\\T", false);
  ASSERT_TRUE(Ok(again));
  ASSERT_NE(again.value(), nullptr);
  const base::Result<uint32_t> seconds = again.value()->ReadDword("Seconds");
  ASSERT_TRUE(Ok(seconds));
  EXPECT_EQ(seconds.value(), 7u);
  // The read-only store still reads, but it refuses DeleteValue and refuses OpenKey with create.
  EXPECT_FALSE(again.value()->DeleteValue("Seconds").ok());
  EXPECT_FALSE(read_only.OpenKey("Software\\New", true).ok());
}

// Tracing the input: the first line is not the header; lost comes before any key; y has an unknown
// type, and w after it is dropped because its key is now uncertain; [b lacks its bracket, so z
// cannot be placed. Only x survives in a, and b is never created.
TEST(RegistryFormatTest, SalvageSkipsTheBadLinesAndWhatFollowsThemInTheirKey) {
  const std::string header = "# slidesaver registry 1\n";
  std::vector<std::string> problems;
  const platform::RegistryTree tree = platform::SalvageRegistry(
      "garbage header\nlost=dword:0\n[a]\nx=dword:1\ny=qword:2\nw=dword:4\n[b\nz=dword:3\n",
      &problems);
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "line 1: not a slidesaver registry file", "line 2: value outside of any key",
                "line 5: unknown value type", "line 6: value after a damaged line, its key unknown",
                "line 7: bad key line", "line 8: value after a damaged line, its key unknown"}));
  ASSERT_NE(tree.FindKey({"a"}), nullptr);
  EXPECT_EQ(tree.FindKey({"a"})->values().size(), 1u);
  EXPECT_FALSE(tree.KeyExists({"b"}));
  problems.clear();
  // With a good header and nothing wrong, salvage reports no problems and returns the tree as
  // parsed.
  EXPECT_EQ(platform::SalvageRegistry(header + "[a]\nx=dword:1\n", &problems).keys().size(), 1u);
  EXPECT_TRUE(problems.empty());
  // In a whole file a comment is only a comment.
  const platform::RegistryTree whole =
      platform::SalvageRegistry(header + "[a]\n# note\nx=dword:1\n", &problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_NE(whole.FindKey({"a"}), nullptr);
  EXPECT_NE(whole.FindKey({"a"})->Find("x"), nullptr);
}

TEST_F(RegistryTest, ReadOnlyHiveIsNeverWritten) {
  const std::string system_file = dir_ / "etc-registry";
  const std::string text =
      "# slidesaver registry 1\n[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
      "ProgramFilesDir=string:/opt\n";
  std::ofstream(system_file, std::ios::binary) << text;

  RegistryKey key;
  // OpenFile takes the file path, the read-only flag, the key path and create; the key spelled in
  // upper case in the file is found through a differently cased path.
  ASSERT_TRUE(
      Ok(key.OpenFile(system_file, true, "Software\\Microsoft\\Windows\\CurrentVersion", false)));
  const base::Result<std::string> value = key.ReadString("ProgramFilesDir");
  ASSERT_TRUE(Ok(value));
  EXPECT_EQ(value.value(), "/opt");
  EXPECT_FALSE(key.WriteString("ProgramFilesDir", "/tmp").ok());
  EXPECT_FALSE(key.DeleteValue("ProgramFilesDir").ok());
  EXPECT_FALSE(key.OpenFile(system_file, true, "Software\\New", true).ok());
  EXPECT_EQ(testsupport::ReadFileString(system_file), text);

  // Damage in a read-only hive is reported but the file stays where it is.
  std::ofstream(system_file, std::ios::binary) << "garbage";
  // The open fails instead of returning a salvaged tree, unlike the writable user hive, where
  // damage is copied aside.
  EXPECT_FALSE(key.OpenFile(system_file, true, "Software", false).ok());
  EXPECT_EQ(testsupport::ReadFileString(system_file), "garbage");
}

// Every rejected text gives an error starting with "line ", so each message locates its problem.
// Empty text parses as an empty tree without a header, and blank lines, comments and CR LF endings
// are accepted after the header.
TEST(RegistryFormatTest, MalformedFilesAreRejected) {
  const std::string header = "# slidesaver registry 1\n";
  const std::pair<const char*, std::string> cases[] = {
      {"no header", "[a]\nx=dword:1\n"},
      {"other header", "# slidesaver registry 2\n"},
      {"value outside a key", header + "x=dword:1\n"},
      {"bad escape", header + "[a]\nx=string:%G1\n"},
      {"short escape", header + "[a]\nx=string:%4\n"},
      {"negative number", header + "[a]\nx=dword:-1\n"},
      {"number too large", header + "[a]\nx=dword:4294967296\n"},
      {"empty number", header + "[a]\nx=dword:\n"},
      {"unknown type", header + "[a]\nx=qword:1\n"},
      {"raw separator in a name", header + "[a]\nx=y=string:z\n"},
      {"empty key component", header + "[a\\\\b]\n"},
      {"empty key", header + "[]\n"},
      {"unterminated key", header + "[a\n"},
      {"stray line", header + "[a]\njust words\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const base::Result<platform::RegistryTree> parsed = platform::ParseRegistry(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.error().starts_with("line ")) << parsed.error();
  }
  EXPECT_TRUE(platform::ParseRegistry("").ok());
  EXPECT_TRUE(platform::ParseRegistry(header + "\n# note\n[a]\r\nx=dword:1\r\n").ok());
}

TEST(RegistryFormatTest, PathsSplitOnBackslashOnly) {
  using V = std::vector<std::string>;
  // Only backslash separates components. Empty components from leading, trailing or doubled
  // backslashes are dropped, while '/' and '..' stay literal parts of a name, so a path of only
  // backslashes splits to nothing.
  EXPECT_EQ(platform::SplitRegPath("\\Software\\Velmora\\My Saver\\"),
            (V{"Software", "Velmora", "My Saver"}));
  EXPECT_EQ(platform::SplitRegPath("a\\\\..\\b/c"), (V{"a", "..", "b/c"}));
  EXPECT_TRUE(platform::SplitRegPath("\\\\").empty());
}

}  // namespace

namespace {

// Any bytes in names and strings survive the text form: a seeded sweep of random trees.
TEST(RegistryFormatTest, RandomTreesRoundTrip) {
  // A fixed seed makes every run generate the same 200 trees, so a failure reproduces, and
  // SCOPED_TRACE reports its round.
  std::mt19937 generator(20261215);
  auto random_text = [&](size_t max_length, bool allow_empty) {
    // Length is drawn from 0 to max_length and every byte, NUL and backslash included, at random;
    // key components are never empty, since the parser rejects an empty component.
    std::string text(generator() % (max_length + 1), '\0');
    for (char& c : text) c = static_cast<char>(generator());
    if (!allow_empty && text.empty()) text = "x";
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    platform::RegistryTree tree;
    const int key_count = 1 + static_cast<int>(generator() % 4);
    for (int k = 0; k < key_count; ++k) {
      std::vector<std::string> path;
      const int depth = 1 + static_cast<int>(generator() % 3);
      // Backslashes inside a component are escaped, so they stay one name.
      for (int d = 0; d < depth; ++d) path.push_back(random_text(12, false));
      platform::RegKeyData& key = tree.CreateKey(path);
      const int value_count = static_cast<int>(generator() % 5);
      for (int v = 0; v < value_count; ++v) {
        platform::RegValue value;
        // The "v" plus index prefix keeps the names within one key distinct even ignoring case, so
        // Set never merges two of them and the value counts match after the round trip.
        value.name = "v" + std::to_string(v) + random_text(8, true);
        if (generator() % 2 == 0) {
          value.type = RegType::kDword;
          value.dword = static_cast<uint32_t>(generator());
        } else {
          value.type = RegType::kString;
          value.text = random_text(40, true);
        }
        key.Set(value);
      }
    }
    // Serializing then parsing must give the same keys in the same order, with identical names,
    // types and payloads.
    const std::string text = platform::SerializeRegistry(tree);
    const base::Result<platform::RegistryTree> parsed = platform::ParseRegistry(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed->keys().size(), tree.keys().size());
    for (size_t k = 0; k < tree.keys().size(); ++k) {
      const platform::RegKeyData& want = tree.keys()[k];
      const platform::RegKeyData& got = parsed->keys()[k];
      EXPECT_EQ(got.path(), want.path());
      ASSERT_EQ(got.values().size(), want.values().size());
      for (size_t v = 0; v < want.values().size(); ++v) {
        EXPECT_EQ(got.values()[v].name, want.values()[v].name);
        EXPECT_EQ(got.values()[v].type, want.values()[v].type);
        EXPECT_EQ(got.values()[v].dword, want.values()[v].dword);
        EXPECT_EQ(got.values()[v].text, want.values()[v].text);
      }
    }
  }
}

// The name index through growth, overwrites in another letter case and deletions; the file's
// rule that a name given twice keeps its first spelling and its last value.
TEST(RegistryFormatTest, ManyValuesAreFoundWhateverTheirCase) {
  // 5000 values grow the name index. Every even one is then overwritten in upper case with a
  // string, and every third is erased in mixed case.
  platform::RegKeyData key({"k"});
  constexpr int kValues = 5000;
  for (int i = 0; i < kValues; ++i)
    key.Set({"item" + std::to_string(i), RegType::kDword, static_cast<uint32_t>(i), {}});
  for (int i = 0; i < kValues; i += 2)
    key.Set({"ITEM" + std::to_string(i), RegType::kString, 0, "even"});
  // Erase matches case-insensitively and returns whether it removed anything; item0 went with i =
  // 0, so the repeat returns false.
  for (int i = 0; i < kValues; i += 3) EXPECT_TRUE(key.Erase("Item" + std::to_string(i)));
  EXPECT_FALSE(key.Erase("item0"));
  // The erased indices are 0, 3, ..., 4998, which is (5000 + 2) / 3 = 1667 values, leaving 3333.
  ASSERT_EQ(key.values().size(), static_cast<size_t>(kValues - (kValues + 2) / 3));
  for (int i = 0; i < kValues; ++i) {
    const platform::RegValue* value = key.Find("iTeM" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_EQ(value, nullptr) << i;
      continue;
    }
    ASSERT_NE(value, nullptr) << i;
    // The spelling stays the first write's lower-case "item", even for entries overwritten as
    // ITEM, while type and value come from the last write.
    EXPECT_EQ(value->name, "item" + std::to_string(i));
    if (i % 2 == 0) {
      EXPECT_EQ(value->text, "even");
    } else {
      EXPECT_EQ(value->dword, static_cast<uint32_t>(i));
    }
  }

  // The parser keeps the same rule: SECONDS repeats Seconds, so key a holds two values, and
  // Seconds keeps its first spelling with the later value 2; the key lookup with "A" ignores case
  // too.
  const base::Result<platform::RegistryTree> parsed = platform::ParseRegistry(
      "# slidesaver registry 1\n[a]\nSeconds=dword:1\nLoop=dword:0\nSECONDS=dword:2\n");
  ASSERT_TRUE(parsed.ok());
  const platform::RegKeyData* a = parsed->FindKey({"A"});
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->values().size(), 2u);
  EXPECT_EQ(a->values()[0].name, "Seconds");
  EXPECT_EQ(a->values()[0].dword, 2u);
}

// A save that cannot complete leaves the file exactly as it was: none of the batch lands.
TEST_F(RegistryTest, FailedSaveChangesNothing) {
  RegistryKey key = OpenUserKey("Software\\Velmora\\T");
  ASSERT_TRUE(Ok(key.WriteDword("Seconds", 5)));
  const std::string before = testsupport::ReadFileString(file());

  {
    // Capping file size at the current length makes any longer write fail, and the batch with the
    // added Effect is longer.
    const testsupport::FileSizeLimit disk_full(before.size());  // the new text is longer
    const base::Status written = key.WriteValues(
        {{"Seconds", RegType::kDword, 9, {}}, {"Effect", RegType::kString, 0, "\x01"}});
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().empty());
  }
  // No temporary file is left behind, and both the file bytes and the key's own view still show
  // Seconds as 5 and no Effect.
  EXPECT_EQ(FilesInConfigFolder(), (std::vector<std::string>{"registry", "registry.lock"}));
  EXPECT_EQ(testsupport::ReadFileString(file()), before);
  const base::Result<uint32_t> seconds = key.ReadDword("Seconds");
  ASSERT_TRUE(Ok(seconds));
  EXPECT_EQ(seconds.value(), 5u);
  EXPECT_FALSE(key.ValueExists("Effect"));
}

}  // namespace
