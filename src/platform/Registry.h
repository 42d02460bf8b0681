#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

enum class RegOpenStatus { kOpened, kMissing, kError };

// An open key. Reads see the key as it was when it was opened or last written through this
// object. Single-threaded, like the rest of the main thread's state.
class RegistryKey {
 public:
  // Opens `path` ("\Software\Velmora\Title") in a hive. Without `create`, a key that does
  // not exist gives kMissing; with it, the key is made (and the file written). kError means
  // the file could not be read or was damaged; `error` then says why.
  RegOpenStatus Open(RegistryHive hive, std::string_view path, bool create, std::string* error);
  // The same on an explicit file, for tests and tools.
  RegOpenStatus OpenFile(const std::string& file, bool read_only, std::string_view path,
                         bool create, std::string* error);
  void Close();
  bool is_open() const { return open_; }

  bool ValueExists(std::string_view name) const;
  RegType GetDataType(std::string_view name) const;  // kNone when missing
  std::vector<std::string> ValueNames() const;

  // Fail when the value is missing or has another type; `error` says which.
  bool ReadDword(std::string_view name, uint32_t* value, std::string* error) const;
  bool ReadString(std::string_view name, std::string* value, std::string* error) const;

  // A write replaces a value of any type. Fails on a read-only hive or when the file cannot
  // be written; the file then stays as it was.
  bool WriteDword(std::string_view name, uint32_t value, std::string* error);
  bool WriteString(std::string_view name, std::string_view value, std::string* error);
  // Writes several values with one save, in their order: all of them or, on failure, none.
  bool WriteValues(const std::vector<RegValue>& values, std::string* error);
  // Deleting a value that does not exist succeeds and writes nothing.
  bool DeleteValue(std::string_view name, std::string* error);

 private:
  bool Change(const std::vector<RegValue>& replacements, const std::string* delete_name,
              std::string* error);

  bool open_ = false;
  bool read_only_ = false;
  std::string file_;
  RegKeyData key_;
};

}  // namespace platform
