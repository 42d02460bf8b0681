#include "package/PackageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package/Extraction.h"

namespace package {

class PackageFile::OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

namespace {

// Messages name the file as the user gave it, not the descriptor's name.
void NameFileIn(std::string* error, const std::string& used, const std::string& path) {
  if (error == nullptr || used.empty()) return;
  for (size_t at = error->find(used); at != std::string::npos; at = error->find(used, at)) {
    error->replace(at, used.size(), path);
    at += path.size();
  }
}

}  // namespace

base::Result<PackageFile> PackageFile::OpenWith(const std::string& path, PackageData data) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return base::Result<PackageFile>::Error("cannot open " + path + ": " + std::strerror(errno));
  PackageFile file;
  static_cast<PackageData&>(file) = std::move(data);
  file.path_ = path;
  file.file_ = std::make_shared<const OpenFile>(fd);
  return file;
}

base::Result<PackageFile> PackageFile::Open(const std::string& path, ReadForm form) {
  base::Result<PackageFile> opened = OpenWith(path, PackageData{});
  if (!opened.ok()) return opened;
  const std::string name = opened->OpenFileName();
  base::Result<PackageData> read = ReadPackageFile(name, form);
  if (!read.ok()) {
    std::string error = read.error();
    NameFileIn(&error, name, path);
    return base::Result<PackageFile>::Error(error);
  }
  static_cast<PackageData&>(opened.value()) = std::move(read.value());
  return opened;
}

std::string PackageFile::OpenFileName() const {
  if (!file_) return {};
  return "/proc/self/fd/" + std::to_string(file_->fd());
}

bool PackageFile::Extract(const EmbeddedRange& range, const std::string& dest_file,
                          std::string* error) const {
  const std::string problem = CheckRange(*this, range);
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  if (!file_) {
    if (error) *error = "no package file";
    return false;
  }
  const std::string name = OpenFileName();
  const bool ok = ExtractEmbeddedRange(name, range, dest_file, error);
  if (!ok) NameFileIn(error, name, path_);
  return ok;
}

bool PackageFile::ExtractBytes(const std::string& dest_file, bool compressed, int64_t offset,
                               int64_t packed_size, int64_t size, std::string* error) const {
  if (!file_) {
    if (error) *error = "no package file";
    return false;
  }
  const std::string name = OpenFileName();
  const bool ok =
      ExtractEmbeddedFile(name, dest_file, compressed, offset, packed_size, size, error);
  if (!ok) NameFileIn(error, name, path_);
  return ok;
}

}  // namespace package
