/*
 * Carries out the replace-or-keep write: Create makes a uniquely named temporary beside the target
 * and sets its mode, Write and CopyFrom append to it through its descriptor, and Commit closes it,
 * renames it over the target and flushes. Kept durability adds fsync steps before and after the
 * rename. The object owns the descriptor and the temporary's name, and its destructor discards
 * them, so any return before Commit removes the temporary. Once Commit has run, fd_ is -1 whether
 * it succeeded or failed, so every later call reports the file closed. WriteFileAtomically chains
 * the three steps for one byte string.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace base {
namespace {

// Gives messages such as "cannot write /x/y: No space left on device".
std::string SystemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// For example, "a" gives ".", "/a" gives "/", and "/x/y" gives "/x". Commit uses it to open the
// folder it flushes.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The umask as the kernel reports it; reading it through umask() would change it for a
// moment under every other thread.
mode_t CurrentUmask() {
  // The "e" mode closes the stream on exec. The value after "Umask:" is octal, and strtoul skips
  // the tab before it, so "Umask:\t0027" gives 027.
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        std::fclose(status);
        return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      }
    }
    std::fclose(status);
  }
  // Used when /proc cannot be read or has no Umask line.
  return 022;
}

}  // namespace

// With a umask of 022 this gives 0644.
mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

Result<AtomicFile> AtomicFile::Create(const std::string& path, mode_t mode, Durability durability) {
  // An empty path or one ending in '/' names no file, so it is refused before any temporary is
  // made.
  if (path.empty() || path.back() == '/') {
    return Result<AtomicFile>::Error("no file name to write to: " + path);
  }
  // mkostemp replaces the six X's in place and creates the file exclusively, so `temporary` then
  // holds the real name of a file that did not exist before.
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Result<AtomicFile>::Error(SystemError("cannot create", temporary, errno));
  // The object is built before fchmod so that a failed fchmod returns through its destructor,
  // which removes the temporary.
  AtomicFile file(path, std::move(temporary), fd, durability);
  // fchmod ignores the umask, so the mode applies exactly as given; callers pass NewFileMode()
  // when the umask should count.
  if (::fchmod(fd, mode) != 0) {
    return Result<AtomicFile>::Error(
        SystemError("cannot set the permissions of", file.temporary_, errno));
  }
  return file;
}

AtomicFile::AtomicFile(std::string path, std::string temporary, int fd, Durability durability)
    : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd), durability_(durability) {}

// The moved-from object keeps fd_ at -1, so its destructor neither closes nor unlinks anything.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      durability_(other.durability_) {}

AtomicFile::~AtomicFile() { Discard(); }

// Returns at once once the file is closed, so Discard can be called again after Commit, a failure
// or an earlier Discard.
void AtomicFile::Discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

Status AtomicFile::Write(const void* data, size_t size) {
  if (fd_ < 0) return Status::Error("cannot write " + path_ + ": the file is closed");
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop continues from `done`; an EINTR retries the
  // same call.
  while (done < size) {
    const ssize_t written = ::write(fd_, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing means a full disk; errno says nothing then.
    if (written <= 0)
      return Status::Error(SystemError("cannot write", path_, written < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(written);
  }
  return Status::Ok();
}

Status AtomicFile::CopyFrom(int source, int64_t offset, int64_t size) {
  if (fd_ < 0) return Status::Error("cannot write " + path_ + ": the file is closed");
  // Each sendfile call copies at most 1 GiB; the loop takes the rest.
  constexpr int64_t kMostAtOnce = 1 << 30;
  off_t position = static_cast<off_t>(offset);
  int64_t left = size;
  // sendfile advances `position` through the pointer and leaves the source descriptor's own offset
  // alone.
  while (left > 0) {
    const ssize_t copied =
        ::sendfile(fd_, source, &position, static_cast<size_t>(std::min(left, kMostAtOnce)));
    if (copied > 0) {
      left -= copied;
      continue;
    }
    if (copied < 0 && errno == EINTR) continue;
    // Only a refusal on the very first call falls back to the buffer; the same error after part of
    // the copy counts as a failure.
    if (copied < 0 && (errno == EINVAL || errno == ENOSYS) && left == size) break;
    if (copied == 0) return Status::Error("cannot write " + path_ + ": its source ends early");
    return Status::Error(SystemError("cannot write", path_, errno));
  }
  // A file system the kernel cannot copy between: through a buffer instead.
  std::vector<char> buffer(left > 0 ? std::min<int64_t>(left, 1 << 19) : 0);
  while (left > 0) {
    // pread starts at `position`, where sendfile stopped, so the copy picks up at the first byte
    // not yet written.
    const ssize_t got =
        ::pread(source, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())),
                position);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return Status::Error("cannot write " + path_ + ": its source ends early");
    if (got < 0) return Status::Error(SystemError("cannot write", path_, errno));
    // Write deals with partial writes and a full disk.
    if (Status written = Write(buffer.data(), static_cast<size_t>(got)); !written.ok())
      return written;
    position += got;
    left -= got;
  }
  return Status::Ok();
}

Status AtomicFile::Commit() {
  if (fd_ < 0) return Status::Error("cannot write " + path_ + ": the file is closed");
  const bool flushed = durability_ == Durability::kFlushed;
  // A failed fsync discards the temporary, so the target keeps its old content.
  if (flushed && ::fsync(fd_) != 0) {
    const int error = errno;
    Discard();
    return Status::Error(SystemError("cannot write", path_, error));
  }
  // With fd_ at -1 the destructor no longer acts, so each failure below unlinks the temporary by
  // itself.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    return Status::Error(SystemError("cannot write", path_, error));
  }
  // The temporary sits in the target's folder, so the rename stays on one file system and replaces
  // the target in one step.
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    return Status::Error(SystemError("cannot replace", path_, error));
  }
  // The rename must reach the disk too, or a crash could bring back the old file.
  if (!flushed) return Status::Ok();
  // A folder that cannot be opened or flushed is ignored, because the new file is already in place
  // by then.
  if (const int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return Status::Ok();
}

// Uses the default durability, kFlushed.
Status WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  Result<AtomicFile> file = AtomicFile::Create(path, mode);
  if (!file.ok()) return Status::Error(file.error());
  if (Status written = file->Write(bytes); !written.ok()) return written;
  return file->Commit();
}

}  // namespace base
