/*
 * Exercises the temporary folders of platform/TempFolder against a scratch XDG_RUNTIME_DIR or
 * TMPDIR set through EnvGuard. GetSystemTempPath yields a private 0700 base folder with a trailing
 * slash. GetTempFolder yields a per-run folder named run-<pid>-<suffix> inside that base, held
 * under an flock for the run and removed when RunTempFolder's scope ends or by
 * RemoveRunTempFolder. The tests also cover fallbacks when the runtime name is unusable, the sweep
 * of folders left by ended runs, and GetWindowsFolder under the data home. Run state is process
 * wide, so tests that create a run folder finish with RemoveRunTempFolder.
 */
#include "platform/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/EnvGuard.h"

namespace {

using testsupport::EnvGuard;
using testsupport::ScratchDir;

// Uses lstat, so a symlink reports its own mode rather than its target's; a failed call is
// recorded as a test failure and yields a zeroed mode.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

TEST(TempFolderTest, RuntimeFolderIsCreatedPrivateWithTrailingSlash) {
  ScratchDir runtime;
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  const std::string folder = platform::GetSystemTempPath();
  EXPECT_EQ(folder, runtime / "slidesaver/");
  const mode_t mode = ModeOf(runtime / "slidesaver");
  EXPECT_TRUE(S_ISDIR(mode));
  EXPECT_EQ(mode & 0777, 0700u);
  // Every caller of the temporary folder gets this run's folder inside it.
  const std::string run = platform::GetTempFolder();
  // rfind at position 0 is a prefix test: the run folder must start with the base plus run-<pid>-,
  // and its suffix is left free.
  EXPECT_EQ(run.rfind(folder + "run-" + std::to_string(getpid()) + "-", 0), 0u) << run;
  // A second call returns the same run folder rather than making another.
  EXPECT_EQ(platform::GetTempFolder(), run);
  platform::RemoveRunTempFolder();
}

// A run's folder, as another run sees it: is its lock free (the run has ended)?
bool LockIsFree(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // flock locks belong to the open file description, so this fresh open conflicts with the run's
  // lock even inside the same process; a folder that can't be opened counts as not free.
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST(TempFolderTest, EachRunHasAPrivateLockedFolderRemovedAtItsEnd) {
  ScratchDir runtime;
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  std::string run;
  {
    // The guard's scope is the run. Inside it the folder exists, is 0700 and is locked. When the
    // block ends the folder goes with all its files, the half-written .tmp one included.
    platform::RunTempFolder guard;
    run = platform::GetTempFolder();
    ASSERT_EQ(run.back(), '/');
    const std::string folder = run.substr(0, run.size() - 1);
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
    EXPECT_FALSE(LockIsFree(folder));
    std::ofstream(run + "SSIMG.JPG") << "picture";
    std::ofstream(run + "SSBG.PNG.tmp-AbCdEf") << "half an extraction";
  }
  EXPECT_FALSE(std::filesystem::exists(run));
  EXPECT_TRUE(std::filesystem::is_empty(runtime / "slidesaver"));
  // A folder that has gone is made anew for whoever still asks.
  const std::string again = platform::GetTempFolder();
  EXPECT_TRUE(std::filesystem::is_directory(again));
  // Removing the folder behind the cache's back must not leave callers with a dead path; the next
  // call makes a new one.
  std::filesystem::remove_all(again);
  EXPECT_NE(platform::GetTempFolder(), std::string());
  EXPECT_TRUE(std::filesystem::is_directory(platform::GetTempFolder()));
  platform::RemoveRunTempFolder();
}

// A run killed without its orderly end leaves its folder; the next start removes it, but
// never the folder of a run that still holds its lock.
TEST(TempFolderTest, FoldersOfEndedRunsAreRemovedAtTheNextStart) {
  ScratchDir runtime;
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  const std::string base = platform::GetSystemTempPath();
  // ended looks like a run folder but no one holds its lock. live gets locked below through
  // live_fd. other lacks the run- prefix. run-link, made below, is a symlink with the prefix that
  // points at other.
  const std::string ended = base + "run-4242-KiLLed";
  const std::string live = base + "run-4343-LiVing";
  const std::string other = base + "not-a-run";
  for (const std::string& folder : {ended, live, other}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::ofstream(folder + "/SSIMG.BMP") << "left";
  }
  ASSERT_EQ(symlink(other.c_str(), (base + "run-link").c_str()), 0);
  const int live_fd = open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(live_fd, 0);
  ASSERT_EQ(flock(live_fd, LOCK_EX | LOCK_NB), 0);

  // Clearing this process's run state makes the next GetTempFolder start a new run, and the sweep
  // has happened by the time that call returns.
  platform::RemoveRunTempFolder();
  const std::string run = platform::GetTempFolder();
  EXPECT_FALSE(std::filesystem::exists(ended));
  // Locked, unprefixed and symlinked entries survive with their contents; the symlink is not
  // followed into other.
  EXPECT_TRUE(std::filesystem::exists(live + "/SSIMG.BMP"));
  EXPECT_TRUE(std::filesystem::exists(other + "/SSIMG.BMP"));
  EXPECT_TRUE(std::filesystem::is_symlink(base + "run-link"));
  EXPECT_TRUE(std::filesystem::is_directory(run));
  close(live_fd);
  platform::RemoveRunTempFolder();
}

TEST(TempFolderTest, StrictUmaskStillGivesAUsableFolder) {
  ScratchDir runtime;
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  // With umask 0277, mkdir with mode 0700 alone would give 0500, yet the folder must still end up
  // 0700 and be returned.
  const mode_t old_mask = umask(0277);
  const std::string folder = platform::GetSystemTempPath();
  umask(old_mask);
  EXPECT_EQ(folder, runtime / "slidesaver/");
  EXPECT_EQ(ModeOf(runtime / "slidesaver") & 0777, 0700u);
}

TEST(TempFolderTest, WithoutRuntimeDirUsesPerUserFolderInTmpdir) {
  ScratchDir tmp;
  EnvGuard env;
  env.Unset("XDG_RUNTIME_DIR");
  // TMPDIR ends with a slash here, yet the result has exactly one slash before the per-user name
  // slidesaver-<euid>.
  env.Set("TMPDIR", tmp.path() + "/");
  EXPECT_EQ(platform::GetSystemTempPath(), tmp / ("slidesaver-" + std::to_string(geteuid()) + "/"));
}

TEST(TempFolderTest, RelativeRuntimeDirIsIgnored) {
  ScratchDir tmp;
  EnvGuard env;
  // A runtime dir that isn't absolute is passed over, and the TMPDIR fallback is used.
  env.Set("XDG_RUNTIME_DIR", "relative/dir");
  env.Set("TMPDIR", tmp.path());
  EXPECT_EQ(platform::GetSystemTempPath(), tmp / ("slidesaver-" + std::to_string(geteuid()) + "/"));
}

// Something already sits at the runtime folder's name; the folder must be refused and the
// per-user folder in TMPDIR used instead, leaving the planted thing alone.
struct PlantedCase {
  const char* name;
  // Builds the obstacle at the runtime folder's path; elsewhere is an empty scratch folder that a
  // symlink may point to.
  std::function<void(const std::string& at, const std::string& elsewhere)> plant;
};

class PlantedRuntimeFolderTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedRuntimeFolderTest, IsRefused) {
  ScratchDir runtime;
  ScratchDir tmp;
  ScratchDir elsewhere;
  const std::string at = runtime / "slidesaver";
  GetParam().plant(at, elsewhere.path());
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  env.Set("TMPDIR", tmp.path());

  EXPECT_FALSE(platform::IsPrivateFolder(at, true));
  const std::string folder = platform::GetSystemTempPath();
  EXPECT_EQ(folder, tmp / ("slidesaver-" + std::to_string(geteuid()) + "/"));
  // Nothing was created through a symlink inside the folder it points at.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedRuntimeFolderTest,
    ::testing::Values(PlantedCase{"SymlinkToOwnDirectory",
                                  [](const std::string& at, const std::string& elsewhere) {
                                    // The target is 0700 and belongs to this user, so only the
                                    // symlink itself disqualifies the path.
                                    chmod(elsewhere.c_str(), 0700);
                                    ASSERT_EQ(symlink(elsewhere.c_str(), at.c_str()), 0);
                                  }},
                      PlantedCase{"GroupReadableDirectory",
                                  [](const std::string& at, const std::string&) {
                                    ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
                                    // Created 0700 and then widened, because mkdir's mode is cut
                                    // by the umask while chmod's is not.
                                    ASSERT_EQ(chmod(at.c_str(), 0750), 0);
                                  }},
                      PlantedCase{"WorldWritableDirectory",
                                  [](const std::string& at, const std::string&) {
                                    ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
                                    ASSERT_EQ(chmod(at.c_str(), 0777), 0);
                                  }},
                      PlantedCase{"RegularFile",
                                  [](const std::string& at, const std::string&) {
                                    std::ofstream(at) << "x";
                                  }},
                      PlantedCase{"DirectoryOfAnotherUser",
                                  [](const std::string& at, const std::string&) {
                                    ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
                                    // Giving the folder to another uid needs privileges; without
                                    // them this case is skipped.
                                    if (chown(at.c_str(), geteuid() + 4242, getegid()) != 0) {
                                      GTEST_SKIP()
                                          << "cannot give a folder away without privileges";
                                    }
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Both fixed names are symlinks, so a freshly made folder under another name must be used, and it
// has to pass IsPrivateFolder.
TEST(TempFolderTest, BothNamesTakenFallsBackToFreshPrivateFolder) {
  ScratchDir runtime;
  ScratchDir tmp;
  ScratchDir elsewhere;
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (runtime / "slidesaver").c_str()), 0);
  const std::string fixed = tmp / ("slidesaver-" + std::to_string(geteuid()));
  ASSERT_EQ(symlink(elsewhere.path().c_str(), fixed.c_str()), 0);
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.path());
  env.Set("TMPDIR", tmp.path());

  const std::string folder = platform::GetSystemTempPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(folder, fixed + "/");
  EXPECT_NE(folder, runtime / "slidesaver/");
  EXPECT_TRUE(platform::IsPrivateFolder(folder.substr(0, folder.size() - 1), false));
  // The same folder for the rest of the process, so files written now are found later.
  EXPECT_EQ(platform::GetSystemTempPath(), folder);
  // The fallback folder lies outside both scratch dirs, so the test removes it itself.
  std::filesystem::remove_all(folder);
}

TEST(TempFolderTest, WindowsFolderIsUnderDataHomeAndCreated) {
  ScratchDir data;
  EnvGuard env;
  // nested/share doesn't exist beforehand, yet the folder is made, so missing parents are created
  // too.
  env.Set("XDG_DATA_HOME", data / "nested/share");
  EXPECT_EQ(platform::GetWindowsFolder(), data / "nested/share/slidesaver/");
  EXPECT_TRUE(std::filesystem::is_directory(data / "nested/share/slidesaver"));

  env.Unset("XDG_DATA_HOME");
  // Without XDG_DATA_HOME the folder falls back to HOME/.local/share.
  env.Set("HOME", data.path());
  EXPECT_EQ(platform::GetWindowsFolder(), data / ".local/share/slidesaver/");
}

}  // namespace
