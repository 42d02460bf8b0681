/*
 * Opens a package file once and shares its descriptor among all copies, so the tables and every
 * extracted byte come from the same open file. Open first opens the path with empty tables, then
 * reads the tables through a /proc/self/fd name for that descriptor. Extract checks a range
 * against those tables and copies it through the same name. Errors from the reader and the
 * extractor contain the /proc name, so NameFileIn rewrites it back to the path the user gave.
 */
#include "package/PackageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package/Extraction.h"

namespace package {

// Owns one descriptor and closes it on destruction. Copying is deleted, so sharing happens only
// through PackageFile's shared_ptr.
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
std::string NameFileIn(std::string error, const std::string& used, const std::string& path) {
  // With no open file there is no name to replace.
  if (used.empty()) return error;
  // Every occurrence is replaced, and moving past the inserted path keeps it from being searched
  // again. For example, "cannot read /proc/self/fd/5" becomes "cannot read saver.scr".
  for (size_t at = error.find(used); at != std::string::npos; at = error.find(used, at)) {
    error.replace(at, used.size(), path);
    at += path.size();
  }
  return error;
}

}  // namespace

base::Result<PackageFile> PackageFile::OpenWith(const std::string& path, PackageData data) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return base::Result<PackageFile>::Error("cannot open " + path + ": " + std::strerror(errno));
  PackageFile file;
  // Assigning through the base reference replaces only the PackageData part and leaves path_ and
  // file_ to the lines below.
  static_cast<PackageData&>(file) = std::move(data);
  file.path_ = path;
  file.file_ = std::make_shared<const OpenFile>(fd);
  return file;
}

base::Result<PackageFile> PackageFile::Open(const std::string& path, ReadForm form) {
  // The tables are read through the descriptor, not the path, so they describe the file that stays
  // open.
  base::Result<PackageFile> opened = OpenWith(path, PackageData{});
  if (!opened.ok()) return opened;
  const std::string name = opened->OpenFileName();
  base::Result<PackageData> read = ReadPackageFile(name, form);
  if (!read.ok()) return base::Result<PackageFile>::Error(NameFileIn(read.error(), name, path));
  static_cast<PackageData&>(opened.value()) = std::move(read.value());
  return opened;
}

std::string PackageFile::OpenFileName() const {
  if (!file_) return {};
  // The procfs link reopens exactly this descriptor's file, even if `path_` now names another
  // file.
  return "/proc/self/fd/" + std::to_string(file_->fd());
}

base::Status PackageFile::Extract(const EmbeddedRange& range, const std::string& dest_file) const {
  // The range is checked before the file is looked at, so a bad range is reported even when there
  // is no file.
  if (const std::string problem = CheckRange(*this, range); !problem.empty())
    return base::Status::Error(problem);
  if (!file_) return base::Status::Error("no package file");
  const std::string name = OpenFileName();
  base::Status extracted = ExtractEmbeddedRange(name, range, dest_file);
  if (extracted.ok()) return extracted;
  return base::Status::Error(NameFileIn(extracted.error(), name, path_));
}

}  // namespace package
