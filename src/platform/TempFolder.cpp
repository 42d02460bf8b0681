#include "platform/TempFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/WindowsVersion.h"

namespace platform {
namespace {

// An environment variable that holds an absolute path; relative values are ignored as the
// desktop's base-directory rules ask.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

// Last resort when the fixed names are taken by someone else: an unguessable folder, made
// once per process so that every caller of this run sees the same files.
std::string FallbackFolder() {
  static const std::string folder = [] {
    std::string base = WithoutTrailingSlashes(AbsoluteEnv("TMPDIR"));
    if (base.empty()) base = "/tmp";
    std::string pattern = base + "/slidesaver-" + std::to_string(geteuid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern + "/";
  }();
  return folder;
}

}  // namespace

bool IsPrivateFolder(const std::string& path, bool create) {
  if (path.empty()) return false;
  if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // O_NOFOLLOW refuses a link at the last component; fstat then looks at what was opened,
  // so nothing can be swapped between the check and its use.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) == 0;
  // A strict umask can leave a new folder without write or search permission for us.
  if (ok && (info.st_mode & 0700) != 0700) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok;
}

std::string GetSystemTempPath() {
  if (std::string runtime = WithoutTrailingSlashes(AbsoluteEnv("XDG_RUNTIME_DIR"));
      !runtime.empty()) {
    const std::string folder = runtime + "/slidesaver";
    if (IsPrivateFolder(folder, true)) return folder + "/";
  }
  std::string base = WithoutTrailingSlashes(AbsoluteEnv("TMPDIR"));
  if (base.empty()) base = "/tmp";
  const std::string folder = base + "/slidesaver-" + std::to_string(geteuid());
  if (IsPrivateFolder(folder, true)) return folder + "/";
  return FallbackFolder();
}

std::string GetTempFolder() {
  // Versions 5 and up of the original platform kept a per-user folder beside the history
  // folder; every other system, this one included (version -1), uses the system's path.
  static_assert(GetWindowsVersion() < 5);
  return GetSystemTempPath();
}

std::string GetWindowsFolder() {
  std::string base = WithoutTrailingSlashes(AbsoluteEnv("XDG_DATA_HOME"));
  if (base.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    base = WithoutTrailingSlashes(home) + "/.local/share";
  }
  const std::string folder = base + "/slidesaver";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder + "/";
}

}  // namespace platform
