#pragma once

// Writing a file so that it is either the old one or the new one, never half of each, and
// so that nothing someone left in the folder is written through.
//
// The bytes go to a new file of a unique name beside the target, created exclusively (a
// file or link already in the folder is never opened), with the mode asked for. Commit
// flushes it to the disk, renames it over the target (a link at the target is replaced,
// never followed) and flushes the folder, so that the rename survives a crash too (unless
// the writer says the file need not survive one). A file
// that is never committed is removed, and an older file of the target's name stays as it
// was. Keeping the outputs apart from the inputs is the caller's check, made before any
// work starts.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace base {

// 0666 less the process's umask: the mode of any new file the user makes.
mode_t NewFileMode();

// Whether a committed file must survive a crash of the machine. Flushing costs a disk
// write per file (about 20 ms here); copies that are made again at the next run (a run's
// temporary files, items extracted from a package) need not pay it.
enum class Durability { kFlushed, kUnflushed };

class [[nodiscard]] AtomicFile {
 public:
  static Result<AtomicFile> Create(const std::string& path, mode_t mode,
                                   Durability durability = Durability::kFlushed);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // The open temporary file, for writers that produce their bytes through a descriptor.
  int fd() const { return fd_; }
  const std::string& temporary_path() const { return temporary_; }

  Status Write(const void* data, size_t size);
  Status Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Appends `size` bytes of the regular file open at `source`, from `offset` on, copied by
  // the kernel from file to file (no buffer of ours: a large item costs no fresh pages).
  // Fails when the source ends before them.
  Status CopyFrom(int source, int64_t offset, int64_t size);

  // Makes the written bytes the file at the target's name. After a failure the temporary
  // file is gone and the target is as it was.
  Status Commit();

 private:
  AtomicFile(std::string path, std::string temporary, int fd, Durability durability);
  void Discard();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  Durability durability_ = Durability::kFlushed;
};

// The whole of `bytes` as the file `path`, as AtomicFile writes it.
[[nodiscard]] Status WriteFileAtomically(const std::string& path, std::string_view bytes,
                                         mode_t mode);

}  // namespace base
