#include "base/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

std::string Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Save(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesNewAndReplacesOldFilesWithTheModeAsked) {
  const struct {
    const char* name;
    const char* before;  // nullptr: no file yet
    mode_t mode;
  } cases[] = {
      {"new", nullptr, 0600},
      {"old", "an older and longer text", 0644},
      {"program", "#!/bin/sh\n", 0755},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / c.name;
    if (c.before) Save(path, c.before);
    ASSERT_TRUE(base::WriteFileAtomically(path, "fresh", c.mode).ok()) << c.name;
    EXPECT_EQ(Load(path), "fresh") << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"new", "old", "program"}));  // no temporaries
}

// A link at the name is replaced by the file; what it pointed to is never written.
TEST_F(AtomicFileTest, ReplacesALinkInsteadOfWritingThroughIt) {
  Save(dir_ / "victim", "precious");
  fs::create_symlink(dir_ / "victim", dir_ / "out");
  ASSERT_TRUE(base::WriteFileAtomically(dir_ / "out", "fresh", 0644).ok());
  EXPECT_EQ(Load(dir_ / "victim"), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out")));
  EXPECT_EQ(Load(dir_ / "out"), "fresh");
}

// A write that fails half way, or a file given up before its commit, leaves the older file
// as it was and no temporary beside it.
TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndNothingElse) {
  const fs::path path = dir_ / "settings";
  Save(path, "old");
  {
    const testsupport::FileSizeLimit disk_full(4);
    const base::Status status = base::WriteFileAtomically(path, "longer than four", 0600);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(path.string()), std::string::npos) << status.error();
  }
  EXPECT_EQ(Load(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"settings"});

  {
    base::Result<base::AtomicFile> file = base::AtomicFile::Create(path, 0600);
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->Write("abandoned").ok());
    EXPECT_TRUE(fs::exists(file->temporary_path()));
  }
  EXPECT_EQ(Load(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"settings"});

  const base::Status no_folder = base::WriteFileAtomically(dir_ / "missing/file", "x", 0600);
  EXPECT_FALSE(no_folder.ok());
  EXPECT_NE(no_folder.error().find("missing/file"), std::string::npos) << no_folder.error();
}

TEST_F(AtomicFileTest, NewFilesFollowTheUmask) {
  const mode_t old = ::umask(027);
  EXPECT_EQ(base::NewFileMode(), 0640u);
  ::umask(old);
}

}  // namespace
