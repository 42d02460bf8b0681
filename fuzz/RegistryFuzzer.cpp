// libFuzzer target for the settings (registry) file, two checks on every input.
//
// 1. The input as a file: one that parses comes back the same after writing and reading it
//    again; salvaging never fails, keeps everything of a whole file, names the line a strict
//    read stops at, and what it keeps of a damaged one is itself a whole file.
// 2. The input as a recipe: a file of several savers' keys is written and then damaged by a
//    few byte changes the input chooses (replace, insert, delete, a run of NUL bytes). When
//    the damaged file no longer parses, every value salvaged from it must sit under the key
//    it was written under, never under another saver's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryFormat.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFileRoundTrip(std::string_view text) {
  const base::Result<platform::RegistryTree> parsed = platform::ParseRegistry(text);

  std::vector<std::string> problems;
  const platform::RegistryTree salvaged = platform::SalvageRegistry(text, &problems);
  const std::string salvaged_text = platform::SerializeRegistry(salvaged);
  Check(platform::ParseRegistry(salvaged_text).ok());

  if (!parsed.ok()) {
    // The line the strict read stops at is a bad line for salvaging too. (Salvaging may
    // name earlier lines as well: values it drops after a comment that may be a lost key
    // line.)
    const std::string& error = parsed.error();
    Check(!error.empty() && std::find(problems.begin(), problems.end(), error) != problems.end());
    return;
  }
  Check(problems.empty());
  const std::string written = platform::SerializeRegistry(parsed.value());
  Check(written == salvaged_text);
  const base::Result<platform::RegistryTree> again = platform::ParseRegistry(written);
  Check(again.ok());
  Check(platform::SerializeRegistry(again.value()) == written);
}

// At most this many byte changes. Each key's letter appears four times in its own name and
// in each of its values' names, so no change this small can turn one key's name or one of
// its values' names into another's: a value found under the wrong key was moved there.
constexpr size_t kMaxChanges = 3;
constexpr size_t kMaxKeys = 6;

// Key k is a saver's key "Software\Velmora\Saver" + 4 x letter, or (odd k) the PlayList
// subkey of the key before it; its values are named 4 x letter + "v" + number.
char KeyLetter(size_t k) { return static_cast<char>('A' + k); }

std::vector<std::string> KeyPath(size_t k) {
  if (k % 2 == 1) {
    std::vector<std::string> path = KeyPath(k - 1);
    path.push_back("PlayList" + std::string(4, KeyLetter(k)));
    return path;
  }
  return {"Software", "Velmora", "Saver" + std::string(4, KeyLetter(k))};
}

// The key a value's name belongs to, from its letter run; nullopt when the run is damaged.
std::optional<size_t> ValueOwner(std::string_view name, size_t keys) {
  if (name.size() < 4) return std::nullopt;
  const char letter = static_cast<char>(name[0] & ~0x20);  // names ignore letter case
  if (letter < 'A' || static_cast<size_t>(letter - 'A') >= keys) return std::nullopt;
  for (size_t i = 1; i < 4; ++i)
    if (static_cast<char>(name[i] & ~0x20) != letter) return std::nullopt;
  return static_cast<size_t>(letter - 'A');
}

// The key whose path a salvaged key has exactly; nullopt for a name damage changed.
std::optional<size_t> KeyOwner(const std::vector<std::string>& path, size_t keys) {
  for (size_t k = 0; k < keys; ++k) {
    const std::vector<std::string> want = KeyPath(k);
    if (path.size() == want.size() &&
        std::equal(path.begin(), path.end(), want.begin(), platform::SameRegName))
      return k;
  }
  return std::nullopt;
}

class Recipe {
 public:
  Recipe(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  size_t Number(size_t bound) {  // 0 .. bound-1 from two bytes
    const size_t high = Byte();
    return bound == 0 ? 0 : ((high << 8) | Byte()) % bound;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void CheckDamagedKeysKeepTheirValues(const uint8_t* data, size_t size) {
  Recipe recipe(data, size);
  const size_t keys = 2 + recipe.Byte() % (kMaxKeys - 1);
  platform::RegistryTree tree;
  for (size_t k = 0; k < keys; ++k) {
    platform::RegKeyData& key = tree.CreateKey(KeyPath(k));
    const size_t values = 1 + recipe.Byte() % 4;
    for (size_t v = 0; v < values; ++v) {
      platform::RegValue value;
      value.name = std::string(4, KeyLetter(k)) + "v" + std::to_string(v);
      if (v % 2 == 0) {
        value.type = platform::RegType::kDword;
        value.dword = static_cast<uint32_t>(k * 100 + v);
      } else {
        value.type = platform::RegType::kString;
        value.text = "/music/[" + std::to_string(k) + "]=" + std::string(1, '\n');
      }
      key.Set(std::move(value));
    }
  }
  std::string text = platform::SerializeRegistry(tree);

  const size_t changes = 1 + recipe.Byte() % kMaxChanges;
  for (size_t i = 0; i < changes && !recipe.empty(); ++i) {
    const uint8_t kind = recipe.Byte() % 4;
    const size_t at = recipe.Number(text.size() + 1);
    const char byte = static_cast<char>(recipe.Byte());
    switch (kind) {
      case 0:
        if (at < text.size()) text[at] = byte;
        break;
      case 1:
        text.insert(at, 1, byte);
        break;
      case 2:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:  // a run of zeros written over the text, as a lost disk block leaves
        if (at < text.size()) {
          const size_t run = 1 + static_cast<uint8_t>(byte) % 32;
          text.replace(at, std::min(run, text.size() - at), std::min(run, text.size() - at), '\0');
        }
        break;
    }
  }
  // A file that still parses is not salvaged; it says what it says.
  if (platform::ParseRegistry(text).ok()) return;

  std::vector<std::string> problems;
  const platform::RegistryTree salvaged = platform::SalvageRegistry(text, &problems);
  for (const platform::RegKeyData& key : salvaged.keys()) {
    // The key this one was written as, when its name is intact enough to tell.
    const std::optional<size_t> key_owner = KeyOwner(key.path(), keys);
    std::optional<size_t> first_value_owner;
    for (const platform::RegValue& value : key.values()) {
      const std::optional<size_t> owner = ValueOwner(value.name, keys);
      if (!owner) continue;
      // All values of one key come from one key of the original...
      if (first_value_owner) Check(*owner == *first_value_owner);
      first_value_owner = owner;
      // ...and it is the key this one is named after.
      if (key_owner) Check(*owner == *key_owner);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckFileRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckDamagedKeysKeepTheirValues(data, size);
  return 0;
}
