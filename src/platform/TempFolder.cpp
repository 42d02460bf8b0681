#include "platform/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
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

constexpr char kRunPrefix[] = "run-";

// The run's own folder, held open and locked while the run lives.
struct RunFolder {
  std::string base;  // the per-user folder it lies in, ending with "/"
  std::string path;  // ending with "/"
  int fd = -1;
  pid_t owner = 0;  // a child between fork and exec must not remove its parent's folder
};

std::mutex g_run_mutex;
RunFolder g_run;

// Removes everything inside the folder open at `dir_fd`, links included (never followed).
void RemoveContents(int dir_fd, int depth = 0) {
  const int list_fd = ::dup(dir_fd);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::unlinkat(dir_fd, name, 0) == 0 || depth > 8) continue;
    // Only our own code writes here, and it makes no folders; a folder is removed all the same.
    const int sub = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    RemoveContents(sub, depth + 1);
    ::close(sub);
    ::unlinkat(dir_fd, name, AT_REMOVEDIR);
  }
  ::closedir(dir);
}

// Removes the run folders in `base_fd` whose lock nobody holds: their runs have ended.
void RemoveEndedRuns(int base_fd) {
  const int list_fd = ::dup(base_fd);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kRunPrefix, sizeof(kRunPrefix) - 1) != 0) continue;
    const int fd = ::openat(base_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveContents(fd);
      ::unlinkat(base_fd, name, AT_REMOVEDIR);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void RemoveRun(RunFolder& run) {
  if (run.fd < 0 || run.owner != ::getpid()) return;
  RemoveContents(run.fd);
  ::rmdir(run.path.c_str());
  ::close(run.fd);  // releases the lock
  run = RunFolder{};
}

// A process that ends normally without a RunTempFolder (a tool, a test) leaves nothing either.
struct RemoveAtExit {
  ~RemoveAtExit() {
    std::lock_guard lock(g_run_mutex);
    RemoveRun(g_run);
  }
} g_remove_at_exit;

// Makes a run folder in `base` (ending with "/"), locked. Making ours and removing those of
// ended runs happen under a lock on `base`, so that no start takes a folder that another
// start has made but not yet locked.
RunFolder MakeRun(const std::string& base) {
  RunFolder run;
  const int base_fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (base_fd < 0) return run;
  ::flock(base_fd, LOCK_EX);
  RemoveEndedRuns(base_fd);
  std::string pattern = base + kRunPrefix + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) {
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A strict umask must not leave us a folder we cannot write in.
    if (fd >= 0 && ::fchmod(fd, 0700) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      run.base = base;
      run.path = pattern + "/";
      run.fd = fd;
      run.owner = ::getpid();
    } else {
      if (fd >= 0) ::close(fd);
      ::rmdir(pattern.c_str());
    }
  }
  ::close(base_fd);  // releases the lock on base
  return run;
}

bool StillThere(const RunFolder& run) {
  struct stat info {};
  return run.fd >= 0 && ::fstat(run.fd, &info) == 0 && info.st_nlink > 0;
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
  const std::string base = GetSystemTempPath();
  if (base.empty()) return {};
  std::lock_guard lock(g_run_mutex);
  if (g_run.base != base || !StillThere(g_run)) {
    RemoveRun(g_run);
    g_run = MakeRun(base);
  }
  return g_run.path;
}

void RemoveRunTempFolder() {
  std::lock_guard lock(g_run_mutex);
  RemoveRun(g_run);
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
