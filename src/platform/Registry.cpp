#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "base/AtomicFile.h"

namespace platform {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string ConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return config;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = getpwuid(geteuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return std::string(home != nullptr ? home : "") + "/.config";
}

// Holds the hive's lock file exclusively for its lifetime. The lock is on a file of its
// own because the registry file itself is replaced by every save.
class HiveLock {
 public:
  explicit HiveLock(const std::string& file) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    const std::string name = file + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = SystemError("cannot open the lock file", name);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = SystemError("cannot lock", name);
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// Reads the whole file; a missing file is an empty text.
bool ReadText(const std::string& file, std::string* text, std::string* error) {
  text->clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    return Fail(error, SystemError("cannot open", file));
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    text->reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::string message = SystemError("cannot read", file);
      ::close(fd);
      return Fail(error, message);
    }
    if (got == 0) break;
    text->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

std::string DamagedName(const std::string& file) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = file + ".damaged-" + stamp;
  struct stat info {};
  for (int n = 2; ::lstat(name.c_str(), &info) == 0; ++n)
    name = file + ".damaged-" + stamp + "-" + std::to_string(n);
  return name;
}

enum class LoadResult { kLoaded, kFailed };

bool SaveTree(const std::string& file, const RegistryTree& tree, std::string* error);

// Up to a few of the bad lines, for a message that stays one line.
std::string DescribeProblems(const std::vector<std::string>& problems) {
  constexpr size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < problems.size() && i < kShown; ++i) {
    if (i > 0) text += "; ";
    text += problems[i];
  }
  if (problems.size() > kShown) {
    text += "; and " + std::to_string(problems.size() - kShown) + " more";
  }
  return text;
}

// Loads the hive. A damaged file of a writable hive (the caller must hold the lock) is
// renamed aside as it is, and everything in it that still parses is carried into a fresh
// file, so one bad line costs only itself, not every saver's settings. One line on
// standard error names both files and the bad lines.
LoadResult LoadTree(const std::string& file, bool read_only, RegistryTree* tree,
                    std::string* error) {
  std::string text;
  if (!ReadText(file, &text, error)) return LoadResult::kFailed;
  base::Result<RegistryTree> parsed = ParseRegistry(text);
  if (parsed.ok()) {
    *tree = std::move(parsed.value());
    return LoadResult::kLoaded;
  }
  const std::string& why = parsed.error();
  if (read_only) {
    Fail(error, "the registry file " + file + " is damaged (" + why + ")");
    return LoadResult::kFailed;
  }
  std::vector<std::string> problems;
  RegistryTree salvaged = SalvageRegistry(text, &problems);
  const std::string aside = DamagedName(file);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    Fail(error, "the registry file " + file + " is damaged (" + why + ") and " +
                    SystemError("cannot be renamed to", aside));
    return LoadResult::kFailed;
  }
  std::string message = "the registry file " + file + " was damaged (" +
                        DescribeProblems(problems) + "); it was kept as " + aside +
                        " and every value that could be read was carried over";
  std::string save_error;
  // Should the fresh file fail to save, the values stay in memory and the next save writes
  // them; reading goes on either way.
  if (!SaveTree(file, salvaged, &save_error)) message += ", but " + save_error;
  std::fprintf(stderr, "slidesaver: %s\n", message.c_str());
  *tree = std::move(salvaged);
  return LoadResult::kLoaded;
}

// Saves the tree in place of the hive file, private to the user.
bool SaveTree(const std::string& file, const RegistryTree& tree, std::string* error) {
  const base::Status saved = base::WriteFileAtomically(file, SerializeRegistry(tree), 0600);
  if (!saved.ok()) return Fail(error, saved.error());
  return true;
}

}  // namespace

std::string RegistryFilePath(RegistryHive hive) {
  if (hive == RegistryHive::kLocalMachine) return "/etc/slidesaver/registry";
  return ConfigHome() + "/slidesaver/registry";
}

RegOpenStatus RegistryKey::Open(RegistryHive hive, std::string_view path, bool create,
                                std::string* error) {
  return OpenFile(RegistryFilePath(hive), hive == RegistryHive::kLocalMachine, path, create, error);
}

RegOpenStatus RegistryKey::OpenFile(const std::string& file, bool read_only, std::string_view path,
                                    bool create, std::string* error) {
  Close();
  const std::vector<std::string> parts = SplitRegPath(path);
  if (parts.empty()) {
    Fail(error, "no key name given");
    return RegOpenStatus::kError;
  }
  RegistryTree tree;
  if (read_only) {
    if (LoadTree(file, true, &tree, error) != LoadResult::kLoaded) return RegOpenStatus::kError;
  } else {
    // Reading needs no lock (saves are atomic renames), but setting a damaged file aside
    // does, so a damaged read is repeated under the lock before anything is moved.
    std::string text;
    if (!ReadText(file, &text, error)) return RegOpenStatus::kError;
    base::Result<RegistryTree> parsed = ParseRegistry(text, &parts);
    if (parsed.ok()) {
      tree = std::move(parsed.value());
    } else {
      HiveLock lock(file);
      if (!lock.ok()) {
        Fail(error, lock.error());
        return RegOpenStatus::kError;
      }
      if (LoadTree(file, false, &tree, error) != LoadResult::kLoaded) return RegOpenStatus::kError;
    }
  }

  if (!tree.KeyExists(parts)) {
    if (!create) return RegOpenStatus::kMissing;
    if (read_only) {
      Fail(error, "cannot create a key in the read-only registry " + file);
      return RegOpenStatus::kError;
    }
    HiveLock lock(file);
    if (!lock.ok()) {
      Fail(error, lock.error());
      return RegOpenStatus::kError;
    }
    if (LoadTree(file, false, &tree, error) == LoadResult::kFailed) return RegOpenStatus::kError;
    if (!tree.KeyExists(parts)) {
      tree.CreateKey(parts);
      if (!SaveTree(file, tree, error)) return RegOpenStatus::kError;
    }
  }

  // The tree is ours alone: its key is moved, not copied, however many values it holds.
  RegKeyData* data = tree.FindKey(parts);
  key_ = data != nullptr ? std::move(*data) : RegKeyData(parts);
  file_ = file;
  read_only_ = read_only;
  open_ = true;
  return RegOpenStatus::kOpened;
}

void RegistryKey::Close() {
  open_ = false;
  key_ = RegKeyData();
  file_.clear();
}

bool RegistryKey::ValueExists(std::string_view name) const {
  return open_ && key_.Find(name) != nullptr;
}

RegType RegistryKey::GetDataType(std::string_view name) const {
  const RegValue* value = open_ ? key_.Find(name) : nullptr;
  return value != nullptr ? value->type : RegType::kNone;
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  names.reserve(key_.values().size());
  for (const RegValue& value : key_.values()) names.push_back(value.name);
  return names;
}

bool RegistryKey::ReadDword(std::string_view name, uint32_t* value, std::string* error) const {
  const RegValue* found = open_ ? key_.Find(name) : nullptr;
  if (found == nullptr) return Fail(error, "the value \"" + std::string(name) + "\" is missing");
  if (found->type != RegType::kDword)
    return Fail(error, "the value \"" + std::string(name) + "\" is not a number");
  *value = found->dword;
  return true;
}

bool RegistryKey::ReadString(std::string_view name, std::string* value, std::string* error) const {
  const RegValue* found = open_ ? key_.Find(name) : nullptr;
  if (found == nullptr) return Fail(error, "the value \"" + std::string(name) + "\" is missing");
  if (found->type != RegType::kString)
    return Fail(error, "the value \"" + std::string(name) + "\" is not a string");
  *value = found->text;
  return true;
}

bool RegistryKey::WriteDword(std::string_view name, uint32_t value, std::string* error) {
  return Change({RegValue{std::string(name), RegType::kDword, value, {}}}, nullptr, error);
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value, std::string* error) {
  return Change({RegValue{std::string(name), RegType::kString, 0, std::string(value)}}, nullptr,
                error);
}

bool RegistryKey::WriteValues(const std::vector<RegValue>& values, std::string* error) {
  return Change(values, nullptr, error);
}

bool RegistryKey::DeleteValue(std::string_view name, std::string* error) {
  const std::string target(name);
  return Change({}, &target, error);
}

bool RegistryKey::Change(const std::vector<RegValue>& replacements, const std::string* delete_name,
                         std::string* error) {
  if (!open_) return Fail(error, "the key is not open");
  if (read_only_) return Fail(error, "the registry " + file_ + " is read only");
  for (const RegValue& value : replacements)
    if (value.type == RegType::kNone) return Fail(error, "a value needs a type");
  HiveLock lock(file_);
  if (!lock.ok()) return Fail(error, lock.error());
  RegistryTree tree;
  std::string load_note;
  // A file damaged since the key was opened is set aside by now and what could be read of
  // it carried over; the change goes into that fresh file, so the user's save is not lost.
  if (LoadTree(file_, false, &tree, &load_note) == LoadResult::kFailed)
    return Fail(error, load_note);

  if (delete_name != nullptr) {
    RegKeyData* key = tree.FindKey(key_.path());
    if (key == nullptr || !key->Erase(*delete_name)) {
      if (key != nullptr) key_ = std::move(*key);
      return true;
    }
    if (!SaveTree(file_, tree, error)) return false;
    key_ = std::move(*key);
    return true;
  }

  RegKeyData& key = tree.CreateKey(key_.path());
  // Set keeps the name's first spelling, as lookups ignore letter case.
  for (const RegValue& replacement : replacements) key.Set(replacement);
  if (!SaveTree(file_, tree, error)) return false;
  key_ = std::move(key);
  return true;
}

}  // namespace platform
