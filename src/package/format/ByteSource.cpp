/*
 * Implements bounds-checked random reads over a memory span or a file descriptor. Each ReadAt
 * refuses any read that would pass the end instead of returning fewer bytes, so true means every
 * requested byte was filled.
 */
#include "package/format/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace package {

bool MemoryByteSource::ReadAt(int64_t offset, void* out, size_t size) {
  // The checks subtract from the size rather than add offset to size, so they cannot overflow. A
  // zero-byte read at the very end is allowed.
  if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size() ||
      size > bytes_.size() - static_cast<size_t>(offset)) {
    return false;
  }
  if (size > 0) std::memcpy(out, bytes_.data() + offset, size);
  return true;
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::Open(const std::string& path) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Only regular files are accepted, because the source's size is taken from st_size.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = path + " is not a regular file";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  // The size is fixed at opening, and reads are checked against it.
  size_ = info.st_size;
  return true;
}

bool FileByteSource::ReadAt(int64_t offset, void* out, size_t size) {
  if (fd_ < 0 || offset < 0 || offset > size_ || static_cast<int64_t>(size) > size_ - offset) {
    return false;
  }
  auto* dest = static_cast<char*>(out);
  // pread may return fewer bytes than asked, so the loop continues until all arrive. Reads
  // interrupted by a signal are retried.
  while (size > 0) {
    const ssize_t got = ::pread(fd_, dest, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // error, or the file shrank under us
    dest += got;
    offset += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace package
