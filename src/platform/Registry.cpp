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
base::Result<std::string> ReadText(const std::string& file) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return text;
    return base::Result<std::string>::Error(SystemError("cannot open", file));
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    text.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::string message = SystemError("cannot read", file);
      ::close(fd);
      return base::Result<std::string>::Error(message);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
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

// Saves the tree in place of the hive file, private to the user.
base::Status SaveTree(const std::string& file, const RegistryTree& tree) {
  return base::WriteFileAtomically(file, SerializeRegistry(tree), 0600);
}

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
base::Result<RegistryTree> LoadTree(const std::string& file, bool read_only) {
  using Loaded = base::Result<RegistryTree>;
  base::Result<std::string> text = ReadText(file);
  if (!text.ok()) return Loaded::Error(text.error());
  base::Result<RegistryTree> parsed = ParseRegistry(text.value());
  if (parsed.ok()) return parsed;
  const std::string& why = parsed.error();
  if (read_only) return Loaded::Error("the registry file " + file + " is damaged (" + why + ")");
  std::vector<std::string> problems;
  RegistryTree salvaged = SalvageRegistry(text.value(), &problems);
  const std::string aside = DamagedName(file);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    return Loaded::Error("the registry file " + file + " is damaged (" + why + ") and " +
                         SystemError("cannot be renamed to", aside));
  }
  std::string message = "the registry file " + file + " was damaged (" +
                        DescribeProblems(problems) + "); it was kept as " + aside +
                        " and every value that could be read was carried over";
  // Should the fresh file fail to save, the values stay in memory and the next save writes
  // them; reading goes on either way.
  if (const base::Status saved = SaveTree(file, salvaged); !saved.ok())
    message += ", but " + saved.error();
  std::fprintf(stderr, "slidesaver: %s\n", message.c_str());
  return salvaged;
}

}  // namespace

std::string RegistryFilePath(RegistryHive hive) {
  if (hive == RegistryHive::kLocalMachine) return "/etc/slidesaver/registry";
  return ConfigHome() + "/slidesaver/registry";
}

base::Status RegistryKey::Open(RegistryHive hive, std::string_view path, bool create) {
  return OpenFile(RegistryFilePath(hive), hive == RegistryHive::kLocalMachine, path, create);
}

base::Status RegistryKey::OpenFile(const std::string& file, bool read_only, std::string_view path,
                                   bool create) {
  using base::Status;
  Close();
  const std::vector<std::string> parts = SplitRegPath(path);
  if (parts.empty()) return Status::Error("no key name given");
  base::Result<RegistryTree> tree = RegistryTree();
  if (read_only) {
    tree = LoadTree(file, true);
  } else {
    // Reading needs no lock (saves are atomic renames), but setting a damaged file aside
    // does, so a damaged read is repeated under the lock before anything is moved.
    base::Result<std::string> text = ReadText(file);
    if (!text.ok()) return Status::Error(text.error());
    tree = ParseRegistry(text.value(), &parts);
    if (!tree.ok()) {
      HiveLock lock(file);
      if (!lock.ok()) return Status::Error(lock.error());
      tree = LoadTree(file, false);
    }
  }
  if (!tree.ok()) return Status::Error(tree.error());

  if (!tree->KeyExists(parts)) {
    if (!create) return Status::Ok();
    if (read_only) return Status::Error("cannot create a key in the read-only registry " + file);
    HiveLock lock(file);
    if (!lock.ok()) return Status::Error(lock.error());
    tree = LoadTree(file, false);
    if (!tree.ok()) return Status::Error(tree.error());
    if (!tree->KeyExists(parts)) {
      tree->CreateKey(parts);
      if (Status saved = SaveTree(file, tree.value()); !saved.ok()) return saved;
    }
  }

  // The tree is ours alone: its key is moved, not copied, however many values it holds.
  RegKeyData* data = tree->FindKey(parts);
  key_ = data != nullptr ? std::move(*data) : RegKeyData(parts);
  file_ = file;
  read_only_ = read_only;
  open_ = true;
  return Status::Ok();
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

base::Result<uint32_t> RegistryKey::ReadDword(std::string_view name) const {
  using Read = base::Result<uint32_t>;
  const RegValue* found = open_ ? key_.Find(name) : nullptr;
  if (found == nullptr) return Read::Error("the value \"" + std::string(name) + "\" is missing");
  if (found->type != RegType::kDword)
    return Read::Error("the value \"" + std::string(name) + "\" is not a number");
  return found->dword;
}

base::Result<std::string> RegistryKey::ReadString(std::string_view name) const {
  using Read = base::Result<std::string>;
  const RegValue* found = open_ ? key_.Find(name) : nullptr;
  if (found == nullptr) return Read::Error("the value \"" + std::string(name) + "\" is missing");
  if (found->type != RegType::kString)
    return Read::Error("the value \"" + std::string(name) + "\" is not a string");
  return found->text;
}

base::Status RegistryKey::WriteDword(std::string_view name, uint32_t value) {
  return Change({RegValue{std::string(name), RegType::kDword, value, {}}}, nullptr);
}

base::Status RegistryKey::WriteString(std::string_view name, std::string_view value) {
  return Change({RegValue{std::string(name), RegType::kString, 0, std::string(value)}}, nullptr);
}

base::Status RegistryKey::WriteValues(const std::vector<RegValue>& values) {
  return Change(values, nullptr);
}

base::Status RegistryKey::DeleteValue(std::string_view name) {
  const std::string target(name);
  return Change({}, &target);
}

base::Status RegistryKey::Change(const std::vector<RegValue>& replacements,
                                 const std::string* delete_name) {
  using base::Status;
  if (!open_) return Status::Error("the key is not open");
  if (read_only_) return Status::Error("the registry " + file_ + " is read only");
  for (const RegValue& value : replacements)
    if (value.type == RegType::kNone) return Status::Error("a value needs a type");
  HiveLock lock(file_);
  if (!lock.ok()) return Status::Error(lock.error());
  // A file damaged since the key was opened is set aside by now and what could be read of
  // it carried over; the change goes into that fresh file, so the user's save is not lost.
  base::Result<RegistryTree> tree = LoadTree(file_, false);
  if (!tree.ok()) return Status::Error(tree.error());

  if (delete_name != nullptr) {
    RegKeyData* key = tree->FindKey(key_.path());
    if (key == nullptr || !key->Erase(*delete_name)) {
      if (key != nullptr) key_ = std::move(*key);
      return Status::Ok();
    }
    if (Status saved = SaveTree(file_, tree.value()); !saved.ok()) return saved;
    key_ = std::move(*key);
    return Status::Ok();
  }

  RegKeyData& key = tree->CreateKey(key_.path());
  // Set keeps the name's first spelling, as lookups ignore letter case.
  for (const RegValue& replacement : replacements) key.Set(replacement);
  if (Status saved = SaveTree(file_, tree.value()); !saved.ok()) return saved;
  key_ = std::move(key);
  return Status::Ok();
}

base::Result<std::unique_ptr<base::StoredKey>> RegistryStore::OpenKey(std::string_view path,
                                                                      bool create) const {
  using Opened = base::Result<std::unique_ptr<base::StoredKey>>;
  auto key = std::make_unique<RegistryKey>();
  if (const base::Status status = key->OpenFile(file_, read_only_, path, create); !status.ok())
    return Opened::Error(status.error());
  if (!key->is_open()) return Opened(nullptr);
  return Opened(std::move(key));
}

}  // namespace platform
