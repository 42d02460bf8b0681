#include "saverpack/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace saverpack {

std::string InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return {};
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      return input;
    }
  }
  return {};
}

package::Status RefuseOutputOverInput(const std::string& output,
                                      const std::vector<std::string>& inputs) {
  const std::string input = InputReplacedBy(output, inputs);
  if (input.empty()) return package::Status::Ok();
  return package::Status::Error("the output " + output + " is the input " + input +
                                "; it would be replaced. Choose another output name");
}

package::Status WriteNewFile(const std::string& path, std::string_view bytes) {
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return package::Status::Error("cannot create " + temporary + ": " + std::strerror(errno));
  }
  std::string error;
  size_t done = 0;
  while (error.empty() && done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = "cannot write " + path + ": " + std::strerror(written < 0 ? errno : ENOSPC);
    } else {
      done += static_cast<size_t>(written);
    }
  }
  // mkostemp makes the file 0600; an extracted file is as readable as any the user makes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (error.empty() && ::fchmod(fd, 0666 & ~mask) != 0) {
    error = "cannot set the permissions of " + path + ": " + std::strerror(errno);
  }
  if (::close(fd) != 0 && error.empty()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
  }
  if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
  }
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return package::Status::Error(error);
  }
  return package::Status::Ok();
}

}  // namespace saverpack
