/*
 * Tests base::WriteFileAtomically and base::AtomicFile, which write new contents beside the target
 * and put them in place only on commit. Each test works in a fresh directory made by mkdtemp and
 * removed afterwards. Names() checks that no temporary is left once a call returns or an
 * AtomicFile is destroyed. Failures are forced with FileSizeLimit, a missing parent folder, or an
 * append-mode descriptor.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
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
    // mkdtemp replaces the six X's in place, so the buffer then holds the created directory's
    // name.
    std::string pattern = (fs::temp_directory_path() / "atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // Sorted so tests can compare the listing with a fixed list, which fails if any temporary
    // remains.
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
    // The old text is longer than "fresh", so an equal read shows none of its tail survived the
    // replacement.
    EXPECT_EQ(Load(path), "fresh") << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so the file's mode
    // must equal the case's exactly.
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
    // The old file's three bytes fit under the limit of four, but the 16 bytes of the new text
    // pass it, so the write fails part way.
    const testsupport::FileSizeLimit disk_full(4);
    const base::Status status = base::WriteFileAtomically(path, "longer than four", 0600);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(path.string()), std::string::npos) << status.error();
  }
  EXPECT_EQ(Load(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"settings"});

  {
    // Created and written but never committed: leaving the block destroys it, and the checks after
    // show its temporary gone and the old file untouched.
    base::Result<base::AtomicFile> file = base::AtomicFile::Create(path, 0600);
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->Write("abandoned").ok());
    EXPECT_TRUE(fs::exists(file->temporary_path()));
  }
  EXPECT_EQ(Load(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"settings"});

  // A parent folder that does not exist must fail with a message naming the path asked for.
  const base::Status no_folder = base::WriteFileAtomically(dir_ / "missing/file", "x", 0600);
  EXPECT_FALSE(no_folder.ok());
  EXPECT_NE(no_folder.error().find("missing/file"), std::string::npos) << no_folder.error();
}

// A range of another file, copied by the kernel or, where it cannot copy into the file
// (a descriptor in append mode refuses it), through a buffer: the same bytes either way, and
// a source that ends early or a full disk fail and leave the older file.
TEST_F(AtomicFileTest, CopiesARangeOfAnotherFile) {
  std::string source_bytes;
  // 3 MiB plus 77 bytes, larger than the middle range of 2 MiB plus 5, with byte values that
  // depend on position.
  for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i) source_bytes += static_cast<char>(i * 7 + i / 251);
  Save(dir_ / "source", source_bytes);
  const int source = ::open((dir_ / "source").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  const int64_t whole = static_cast<int64_t>(source_bytes.size());
  struct Case {
    const char* name;
    bool through_buffer;
    int64_t offset, size;
    rlim_t disk_room;  // 0: no limit
    bool ok;
  };
  // whole - 10 with size 11 asks for one byte past the end, and a disk_room of 4096 is far below
  // the whole file.
  const Case cases[] = {
      {"kernel, a middle range", false, 1001, 2 * 1024 * 1024 + 5, 0, true},
      {"buffer, a middle range", true, 1001, 2 * 1024 * 1024 + 5, 0, true},
      {"kernel, all of it", false, 0, whole, 0, true},
      {"kernel, past the end", false, whole - 10, 11, 0, false},
      {"buffer, past the end", true, whole - 10, 11, 0, false},
      {"kernel, a full disk", false, 0, whole, 4096, false},
      {"buffer, a full disk", true, 0, whole, 4096, false},
  };
  const fs::path path = dir_ / "out";
  for (const Case& c : cases) {
    Save(path, "old");
    base::Status status = base::Status::Ok();
    {
      base::Result<base::AtomicFile> file = base::AtomicFile::Create(path, 0600);
      ASSERT_TRUE(file.ok()) << file.error();
      if (c.through_buffer) {
        ASSERT_EQ(::fcntl(file->fd(), F_SETFL, O_APPEND), 0);
      }
      std::optional<testsupport::FileSizeLimit> disk_full;
      if (c.disk_room > 0) disk_full.emplace(c.disk_room);
      status = file->CopyFrom(source, c.offset, c.size);
      // The limit is lifted before Commit, so only the copy meets the full disk.
      disk_full.reset();
      // A failed copy is never committed; the AtomicFile is destroyed uncommitted at the block's
      // end.
      if (status.ok()) status = file->Commit();
    }
    EXPECT_EQ(status.ok(), c.ok) << c.name << ": " << (status.ok() ? "" : status.error());
    if (c.ok) {
      // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of both strings.
      EXPECT_TRUE(Load(path) == source_bytes.substr(c.offset, c.size)) << c.name;
    } else {
      EXPECT_NE(status.error().find(path.string()), std::string::npos) << status.error();
      EXPECT_EQ(Load(path), "old") << c.name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"out", "source"})) << c.name;
  }
  ::close(source);
}

TEST_F(AtomicFileTest, NewFilesFollowTheUmask) {
  // NewFileMode follows the umask: 0666 & ~027 = 0640. The old umask is restored afterwards so
  // later tests create files as before.
  const mode_t old = ::umask(027);
  EXPECT_EQ(base::NewFileMode(), 0640u);
  ::umask(old);
}

}  // namespace
