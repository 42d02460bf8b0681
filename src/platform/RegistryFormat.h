#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The in-memory form of one registry file and its text form (described in docs/registry.md).
// Names and strings are byte strings: whatever a package or a user put there survives a
// round trip through the file unchanged.

enum class RegType { kNone, kDword, kString };

struct RegValue {
  std::string name;
  RegType type = RegType::kNone;
  uint32_t dword = 0;
  std::string text;
};

struct RegKeyData {
  std::vector<std::string> path;  // components, never empty ones
  std::vector<RegValue> values;   // in the order they were first written

  RegValue* Find(std::string_view name);
  const RegValue* Find(std::string_view name) const;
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
  RegKeyData& CreateKey(const std::vector<std::string>& path);
  const std::vector<RegKeyData>& keys() const { return keys_; }

 private:
  std::vector<RegKeyData> keys_;
};

// Bytes outside printable ASCII and the characters the format uses ("%", "\", "[", "]",
// "=", "#") become "%XX".
std::string EscapeRegText(std::string_view text);
std::optional<std::string> UnescapeRegText(std::string_view text);

std::string SerializeRegistry(const RegistryTree& tree);

// Parses a registry file. nullopt when the text is not a well-formed registry file; `error`
// then names the first bad line. An empty text is an empty registry.
std::optional<RegistryTree> ParseRegistry(std::string_view text, std::string* error);

// Everything of a damaged registry file that still parses: each bad line is skipped and
// described in `problems` ("line 7: bad number"), and the values under a bad key line are
// skipped with it, since their key is unknown.
RegistryTree SalvageRegistry(std::string_view text, std::vector<std::string>* problems);

inline constexpr std::string_view kRegistryHeader = "# slidesaver registry 1";

}  // namespace platform
