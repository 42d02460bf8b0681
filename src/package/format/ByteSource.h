#pragma once

// Random-access bytes the package reader works on: a file (the run-time's own executable) or
// a buffer in memory (tests and fuzzing).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace package {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() const = 0;
  // Reads exactly `size` bytes at `offset`; false when any of them is outside the source or
  // the read fails.
  virtual bool ReadAt(int64_t offset, void* out, size_t size) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  bool ReadAt(int64_t offset, void* out, size_t size) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Plain reads through a read-only descriptor; nothing is mapped.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource() = default;
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // Opens `path`; on failure returns false and error() says why.
  bool Open(const std::string& path);
  const std::string& error() const { return error_; }

  int64_t Size() const override { return size_; }
  bool ReadAt(int64_t offset, void* out, size_t size) override;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  std::string error_;
};

}  // namespace package
