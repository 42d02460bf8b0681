#include "platform/RegistryFormat.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

// Components may hold any byte, so each is prefixed by its length to keep the joint unique.
std::string FoldedPath(const std::vector<std::string>& path) {
  std::string folded;
  for (const std::string& part : path) {
    folded += std::to_string(part.size());
    folded += ':';
    folded += FoldedName(part);
  }
  return folded;
}

bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& path) {
  return prefix.size() <= path.size() &&
         std::equal(prefix.begin(), prefix.end(), path.begin(), SameRegName);
}

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c >= 0x7F || c == '%' || c == '\\' || c == '[' || c == ']' || c == '=' ||
         c == '#';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string EscapePath(const std::vector<std::string>& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += '\\';
    out += EscapeRegText(path[i]);
  }
  return out;
}

}  // namespace

bool SameRegName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

RegValue* RegKeyData::Find(std::string_view name) {
  const auto found = index_.find(FoldedName(name));
  return found != index_.end() ? &values_[found->second] : nullptr;
}

const RegValue* RegKeyData::Find(std::string_view name) const {
  return const_cast<RegKeyData*>(this)->Find(name);
}

void RegKeyData::Set(RegValue value) {
  const auto [slot, added] = index_.try_emplace(FoldedName(value.name), values_.size());
  if (added) {
    values_.push_back(std::move(value));
    return;
  }
  RegValue& existing = values_[slot->second];
  existing.type = value.type;
  existing.dword = value.dword;
  existing.text = std::move(value.text);
}

bool RegKeyData::Erase(std::string_view name) {
  const auto found = index_.find(FoldedName(name));
  if (found == index_.end()) return false;
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(found->second));
  index_.clear();
  for (size_t i = 0; i < values_.size(); ++i) index_.emplace(FoldedName(values_[i].name), i);
  return true;
}

std::vector<std::string> SplitRegPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

RegKeyData* RegistryTree::FindKey(const std::vector<std::string>& path) {
  const auto found = index_.find(FoldedPath(path));
  return found != index_.end() ? &keys_[found->second] : nullptr;
}

const RegKeyData* RegistryTree::FindKey(const std::vector<std::string>& path) const {
  return const_cast<RegistryTree*>(this)->FindKey(path);
}

bool RegistryTree::KeyExists(const std::vector<std::string>& path) const {
  return FindKey(path) != nullptr ||
         std::any_of(keys_.begin(), keys_.end(),
                     [&](const RegKeyData& key) { return IsPrefix(path, key.path()); });
}

RegKeyData& RegistryTree::CreateKey(const std::vector<std::string>& path) {
  const auto [slot, added] = index_.try_emplace(FoldedPath(path), keys_.size());
  if (added) keys_.emplace_back(path);
  return keys_[slot->second];
}

std::string EscapeRegText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeRegText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (NeedsEscape(byte)) {
      // Only what the writer would have escaped is refused; a raw one means damage.
      return std::nullopt;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string SerializeRegistry(const RegistryTree& tree) {
  std::string out(kRegistryHeader);
  out += "\n# Written by slidesaver; the format is described in its docs/registry.md.\n";
  for (const RegKeyData& key : tree.keys()) {
    out += "\n[";
    out += EscapePath(key.path());
    out += "]\n";
    for (const RegValue& value : key.values()) {
      out += EscapeRegText(value.name);
      if (value.type == RegType::kDword) {
        out += "=dword:";
        out += std::to_string(value.dword);
      } else {
        out += "=string:";
        out += EscapeRegText(value.text);
      }
      out += '\n';
    }
  }
  return out;
}

namespace {

// One pass over the lines. Strict: the first bad line ends the parse. Salvaging: a bad line
// is noted in `problems` and skipped. It also ends the current key, since it may be a key
// line that lost a byte: the values after it are dropped until the next good key line, so
// they never land in another key. A comment after a key line does the same, because a key
// line whose first byte became "#" reads as one.
std::optional<RegistryTree> ParseLines(std::string_view text, bool salvage,
                                       std::vector<std::string>* problems) {
  RegistryTree tree;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return tree;

  RegKeyData* current = nullptr;
  bool key_seen = false;
  bool key_lost = false;
  int line_number = 0;
  size_t start = 0;
  bool failed = false;
  auto note = [&](const std::string& why) {
    if (problems != nullptr)
      problems->push_back("line " + std::to_string(line_number) + ": " + why);
    failed = true;
  };
  auto lose_key = [&] {
    current = nullptr;
    key_lost = key_seen;
  };
  auto bad = [&](const std::string& why) {
    note(why);
    lose_key();
  };
  while (start < text.size() && !(failed && !salvage)) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited elsewhere

    if (line_number == 1) {
      if (line != kRegistryHeader) bad("not a slidesaver registry file");
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (salvage && key_seen) lose_key();
      continue;
    }

    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']' || line.size() < 3) {
        bad("bad key line");
        continue;
      }
      std::vector<std::string> path;
      std::string_view inner = line.substr(1, line.size() - 2);
      size_t part_start = 0;
      bool good = true;
      while (good && part_start <= inner.size()) {
        size_t part_end = inner.find('\\', part_start);
        if (part_end == std::string_view::npos) part_end = inner.size();
        std::optional<std::string> part =
            UnescapeRegText(inner.substr(part_start, part_end - part_start));
        good = part && !part->empty();
        if (good) path.push_back(std::move(*part));
        part_start = part_end + 1;
      }
      if (!good) {
        bad("bad key name");
        continue;
      }
      current = &tree.CreateKey(path);
      key_seen = true;
      key_lost = false;
      continue;
    }

    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      bad("neither a key nor a value");
      continue;
    }
    if (current == nullptr) {
      // Not a bad line of its own: its key line is lost or was never there.
      note(key_lost ? "value after a damaged line, its key unknown" : "value outside of any key");
      continue;
    }
    std::optional<std::string> name = UnescapeRegText(line.substr(0, equals));
    if (!name) {
      bad("bad value name");
      continue;
    }
    const std::string_view data = line.substr(equals + 1);
    RegValue value;
    value.name = std::move(*name);
    if (data.starts_with("dword:")) {
      const std::string_view digits = data.substr(6);
      uint32_t number = 0;
      const auto [end_ptr, status] =
          std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (digits.empty() || status != std::errc() || end_ptr != digits.data() + digits.size()) {
        bad("bad number");
        continue;
      }
      value.type = RegType::kDword;
      value.dword = number;
    } else if (data.starts_with("string:")) {
      std::optional<std::string> content = UnescapeRegText(data.substr(7));
      if (!content) {
        bad("bad string");
        continue;
      }
      value.type = RegType::kString;
      value.text = std::move(*content);
    } else {
      bad("unknown value type");
      continue;
    }
    current->Set(std::move(value));
  }
  if (failed && !salvage) return std::nullopt;
  return tree;
}

}  // namespace

std::optional<RegistryTree> ParseRegistry(std::string_view text, std::string* error) {
  std::vector<std::string> problems;
  std::optional<RegistryTree> tree = ParseLines(text, false, &problems);
  if (!tree && error != nullptr) *error = problems.front();
  return tree;
}

RegistryTree SalvageRegistry(std::string_view text, std::vector<std::string>* problems) {
  return *ParseLines(text, true, problems);
}

}  // namespace platform
