#include "platform/RegistryFormat.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SamePath(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameRegName);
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
  for (RegValue& value : values)
    if (SameRegName(value.name, name)) return &value;
  return nullptr;
}

const RegValue* RegKeyData::Find(std::string_view name) const {
  return const_cast<RegKeyData*>(this)->Find(name);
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
  for (RegKeyData& key : keys_)
    if (SamePath(key.path, path)) return &key;
  return nullptr;
}

const RegKeyData* RegistryTree::FindKey(const std::vector<std::string>& path) const {
  return const_cast<RegistryTree*>(this)->FindKey(path);
}

bool RegistryTree::KeyExists(const std::vector<std::string>& path) const {
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const RegKeyData& key) { return IsPrefix(path, key.path); });
}

RegKeyData& RegistryTree::CreateKey(const std::vector<std::string>& path) {
  if (RegKeyData* key = FindKey(path)) return *key;
  keys_.push_back(RegKeyData{path, {}});
  return keys_.back();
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
    out += "\n[" + EscapePath(key.path) + "]\n";
    for (const RegValue& value : key.values) {
      out += EscapeRegText(value.name) + "=";
      if (value.type == RegType::kDword) {
        out += "dword:" + std::to_string(value.dword);
      } else {
        out += "string:" + EscapeRegText(value.text);
      }
      out += '\n';
    }
  }
  return out;
}

namespace {

// One pass over the lines. Strict: the first bad line ends the parse. Salvaging: a bad line
// is noted in `problems` and skipped, and values after a bad key line are skipped too, so
// they never land in the wrong key.
std::optional<RegistryTree> ParseLines(std::string_view text, bool salvage,
                                       std::vector<std::string>* problems) {
  RegistryTree tree;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return tree;

  RegKeyData* current = nullptr;
  int line_number = 0;
  size_t start = 0;
  bool failed = false;
  auto note = [&](const std::string& why) {
    if (problems != nullptr)
      problems->push_back("line " + std::to_string(line_number) + ": " + why);
    failed = true;
  };
  while (start < text.size() && !(failed && !salvage)) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited elsewhere

    if (line_number == 1) {
      if (line != kRegistryHeader) note("not a slidesaver registry file");
      continue;
    }
    if (line.empty() || line.front() == '#') continue;

    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']' || line.size() < 3) {
        note("bad key line");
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
        note("bad key name");
        continue;
      }
      current = &tree.CreateKey(path);
      continue;
    }

    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      note("neither a key nor a value");
      continue;
    }
    if (current == nullptr) {
      note("value outside of any key");
      continue;
    }
    std::optional<std::string> name = UnescapeRegText(line.substr(0, equals));
    if (!name) {
      note("bad value name");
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
        note("bad number");
        continue;
      }
      value.type = RegType::kDword;
      value.dword = number;
    } else if (data.starts_with("string:")) {
      std::optional<std::string> content = UnescapeRegText(data.substr(7));
      if (!content) {
        note("bad string");
        continue;
      }
      value.type = RegType::kString;
      value.text = std::move(*content);
    } else {
      note("unknown value type");
      continue;
    }
    if (RegValue* existing = current->Find(value.name)) {
      *existing = std::move(value);
    } else {
      current->values.push_back(std::move(value));
    }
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
