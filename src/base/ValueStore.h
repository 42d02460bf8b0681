#pragma once

// Typed values under keys, for the folders that keep the user's choices (the settings, the
// own playlist) without knowing where they live: the program passes the current user's
// registry (platform/Registry.h), tests and tools whichever store they choose.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace base {

enum class ValueType { kNone, kDword, kString };

struct StoredValue {
  std::string name;
  ValueType type = ValueType::kNone;
  uint32_t dword = 0;
  std::string text;
};

// One open key. Reads see the key as it was when it was opened or last written through
// this object.
class StoredKey {
 public:
  virtual ~StoredKey() = default;

  virtual bool ValueExists(std::string_view name) const = 0;
  virtual ValueType GetDataType(std::string_view name) const = 0;  // kNone when missing

  // An error when the value is missing or has another type, naming the value.
  virtual Result<uint32_t> ReadDword(std::string_view name) const = 0;
  virtual Result<std::string> ReadString(std::string_view name) const = 0;

  // Writes several values with one save, in their order: all of them or, on failure, none.
  virtual Status WriteValues(const std::vector<StoredValue>& values) = 0;
  // Deleting a value that does not exist succeeds and writes nothing.
  virtual Status DeleteValue(std::string_view name) = 0;
};

class ValueStore {
 public:
  virtual ~ValueStore() = default;

  // Where the values are kept (a file name), for messages.
  virtual std::string Location() const = 0;
  // Opens `path` ("\Software\Velmora\Title"). Without `create`, a key that does not exist
  // gives no key (null) and no error; with it, the key is made. An error when the store
  // cannot be read, or the key cannot be made.
  virtual Result<std::unique_ptr<StoredKey>> OpenKey(std::string_view path, bool create) const = 0;
};

}  // namespace base
