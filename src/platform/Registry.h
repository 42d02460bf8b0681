#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/ValueStore.h"
#include "platform/RegistryFormat.h"

namespace platform {

// A typed key/value store in place of the system registry: one text file per hive.
//   current user:  ${XDG_CONFIG_HOME:-~/.config}/slidesaver/registry (read and written)
//   local machine: /etc/slidesaver/registry (read only)
// Every change is written at once: under an exclusive lock on "registry.lock" beside the
// file, the file is read again, changed, written to a temporary file, flushed to disk and
// renamed over the old one, so two processes never lose each other's changes and a crash
// leaves either the old or the new file. A file that cannot be parsed is renamed aside to
// "registry.damaged-YYYYMMDD-HHMMSS", reported on standard error and to the caller, and a
// fresh file is started: the damaged one is never overwritten.
enum class RegistryHive { kCurrentUser, kLocalMachine };

std::string RegistryFilePath(RegistryHive hive);

// An open key. Reads see the key as it was when it was opened or last written through this
// object. Single-threaded, like the rest of the main thread's state.
class RegistryKey : public base::StoredKey {
 public:
  // Opens `path` ("\Software\Velmora\Title") in a hive. Without `create`, a key that does
  // not exist leaves this key closed (is_open() false), which is no error; with it, the key
  // is made (and the file written). An error when the file could not be read or was
  // damaged.
  base::Status Open(RegistryHive hive, std::string_view path, bool create);
  // The same on an explicit file, for tests and tools.
  base::Status OpenFile(const std::string& file, bool read_only, std::string_view path,
                        bool create);
  void Close();
  bool is_open() const { return open_; }

  bool ValueExists(std::string_view name) const override;
  RegType GetDataType(std::string_view name) const override;  // kNone when missing
  std::vector<std::string> ValueNames() const;

  // Fail when the value is missing or has another type; the error says which.
  base::Result<uint32_t> ReadDword(std::string_view name) const override;
  base::Result<std::string> ReadString(std::string_view name) const override;

  // A write replaces a value of any type. Fails on a read-only hive or when the file cannot
  // be written; the file then stays as it was.
  base::Status WriteDword(std::string_view name, uint32_t value);
  base::Status WriteString(std::string_view name, std::string_view value);
  // Writes several values with one save, in their order: all of them or, on failure, none.
  base::Status WriteValues(const std::vector<RegValue>& values) override;
  // Deleting a value that does not exist succeeds and writes nothing.
  base::Status DeleteValue(std::string_view name) override;

 private:
  base::Status Change(const std::vector<RegValue>& replacements, const std::string* delete_name);

  bool open_ = false;
  bool read_only_ = false;
  std::string file_;
  RegKeyData key_;
};

// A hive (or a registry file of the caller's choice) as the store the settings and the
// playlist are kept in.
class RegistryStore : public base::ValueStore {
 public:
  explicit RegistryStore(RegistryHive hive)
      : RegistryStore(RegistryFilePath(hive), hive == RegistryHive::kLocalMachine) {}
  RegistryStore(std::string file, bool read_only) : file_(std::move(file)), read_only_(read_only) {}

  std::string Location() const override { return file_; }
  base::Result<std::unique_ptr<base::StoredKey>> OpenKey(std::string_view path,
                                                         bool create) const override;

 private:
  std::string file_;
  bool read_only_;
};

// The current user's hive: where the program keeps every saver's settings and playlist.
inline RegistryStore UserRegistry() { return RegistryStore(RegistryHive::kCurrentUser); }

}  // namespace platform
