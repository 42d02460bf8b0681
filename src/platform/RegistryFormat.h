#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Result.h"
#include "base/ValueStore.h"

namespace platform {

// The in-memory form of one registry file and its text form (described in docs/registry.md).
// Names and strings are byte strings: whatever a package or a user put there survives a
// round trip through the file unchanged.

// The registry's values are the typed values of the store it implements.
using RegType = base::ValueType;
using RegValue = base::StoredValue;

// One key: its path and its values, in the order they were first written. Names are
// looked up through an index, so a key of any size is read and written in linear time.
class RegKeyData {
 public:
  RegKeyData() = default;
  explicit RegKeyData(std::vector<std::string> path) : path_(std::move(path)) {}

  const std::vector<std::string>& path() const { return path_; }  // no empty components
  const std::vector<RegValue>& values() const { return values_; }

  RegValue* Find(std::string_view name);
  const RegValue* Find(std::string_view name) const;
  // Replaces the value of that name (keeping the name's first spelling) or appends it.
  void Set(RegValue value);
  // False when there was no value of that name.
  bool Erase(std::string_view name);

 private:
  size_t Position(std::string_view name, uint64_t hash) const;  // npos when missing
  void Index(size_t position);
  void Rebuild(size_t slot_count);

  std::vector<std::string> path_;
  std::vector<RegValue> values_;
  // An open-addressing table over values_, at most half full. A slot holds the high half of
  // the name's hash (of its letters folded to one case) over its position + 1; 0 is free.
  // Keeping the hash in the slot spares a look at the value for most misses.
  std::vector<uint64_t> hashes_;
  std::vector<uint64_t> slots_;
};

// Key and value names compare without regard to ASCII letter case and keep the case they
// were first written with, as the registry this stands in for does.
bool SameRegName(std::string_view a, std::string_view b);

// "\Software\Velmora\My Saver" -> {"Software", "Velmora", "My Saver"}. Leading, trailing and
// doubled separators are dropped; "." and ".." are ordinary names, nothing walks upwards.
std::vector<std::string> SplitRegPath(std::string_view path);

class RegistryTree {
 public:
  RegKeyData* FindKey(const std::vector<std::string>& path);
  const RegKeyData* FindKey(const std::vector<std::string>& path) const;
  // A key exists when it was created or when a key below it was.
  bool KeyExists(const std::vector<std::string>& path) const;
  // The key, made at the end when missing. The reference lasts until the next key is made.
  RegKeyData& CreateKey(const std::vector<std::string>& path);
  const std::vector<RegKeyData>& keys() const { return keys_; }

 private:
  std::vector<RegKeyData> keys_;
  std::unordered_map<std::string, size_t> index_;  // folded path -> position in keys_
};

// Bytes outside printable ASCII and the characters the format uses ("%", "\", "[", "]",
// "=", "#") become "%XX".
std::string EscapeRegText(std::string_view text);
std::optional<std::string> UnescapeRegText(std::string_view text);

std::string SerializeRegistry(const RegistryTree& tree);

// Parses a registry file. An error naming the first bad line when the text is not a
// well-formed registry file. An empty text is an empty registry. With `values_of`, every
// line is checked and every key made, but only that key's values are kept: a reader of one
// key allocates nothing for the rest of a large file.
base::Result<RegistryTree> ParseRegistry(std::string_view text,
                                         const std::vector<std::string>* values_of = nullptr);

// Everything of a damaged registry file that still parses: each bad line is skipped and
// described in `problems` ("line 7: bad number"). A bad line may be what is left of a key
// line, so it also ends the key above it: the values after it, up to the next good key
// line, are dropped (and described), never put into a key they may not belong to. A comment
// after the first key ends its key too, since a damaged key line can become one.
RegistryTree SalvageRegistry(std::string_view text, std::vector<std::string>* problems);

inline constexpr std::string_view kRegistryHeader = "# slidesaver registry 1";

}  // namespace platform
