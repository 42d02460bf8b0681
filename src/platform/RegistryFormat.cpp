/*
 * Turns registry file text into a RegistryTree and back. ParseRegistry and SalvageRegistry both
 * run ParseLines, which unescapes each key line into a path for RegistryTree::CreateKey and each
 * value line into a RegValue stored with RegKeyData::Set. SerializeRegistry walks the keys in
 * creation order and writes them out again with EscapeRegText. Key paths are found through a map
 * keyed by their case-folded form, and each key's values through its own open-addressing table of
 * case-folded name hashes, so both kinds of lookup ignore ASCII letter case while stored names
 * keep their first spelling.
 */
#include "platform/RegistryFormat.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// Only ASCII A to Z are folded; bytes of 0x80 and above pass unchanged, so non-ASCII letters
// compare exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

// Components may hold any byte, so each is prefixed by its length to keep the joint unique.
std::string FoldedPath(const std::vector<std::string>& path) {
  // Example: {"Ab", "c"} becomes "2:ab1:c", while the single component "Ab1:c" becomes "5:ab1:c",
  // so the two paths keep distinct folded forms.
  std::string folded;
  for (const std::string& part : path) {
    folded += std::to_string(part.size());
    folded += ':';
    folded += FoldedName(part);
  }
  return folded;
}

bool SamePath(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Both this and IsPrefix compare component by component with SameRegName, so "software" matches
  // "Software".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameRegName);
}

bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& path) {
  // An empty prefix matches every path, and a path is its own prefix.
  return prefix.size() <= path.size() &&
         std::equal(prefix.begin(), prefix.end(), path.begin(), SameRegName);
}

bool NeedsEscape(unsigned char c) {
  // The same set decides what EscapeRegText escapes and what UnescapeInto refuses to see raw,
  // which keeps writer and reader in step.
  return c < 0x20 || c >= 0x7F || c == '%' || c == '\\' || c == '[' || c == ']' || c == '=' ||
         c == '#';
}

// Lowercase hex digits are accepted on reading even though EscapeRegText writes only uppercase
// ones; -1 marks a non-digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string EscapePath(const std::vector<std::string>& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // Components were escaped, so a backslash inside a name became "%5C" and the only raw
    // backslashes left are these separators.
    if (i > 0) out += '\\';
    out += EscapeRegText(path[i]);
  }
  return out;
}

}  // namespace

bool SameRegName(std::string_view a, std::string_view b) {
  // Folding never changes a byte count, so strings of unequal length are rejected before any byte
  // is compared.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

namespace {

// FNV-1a over the case-folded name, finished so that the low bits (the slot) depend on
// every byte.
uint64_t HashName(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(FoldCase(c));
    hash *= 1099511628211ull;
  }
  // The extra mixing spreads the high bits into the low ones, which Position uses as the starting
  // slot, while the high 32 bits become the tag kept in each slot.
  hash ^= hash >> 32;
  hash *= 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

}  // namespace

size_t RegKeyData::Position(std::string_view name, uint64_t hash) const {
  // A key with no values yet has no table, so every lookup misses without probing.
  if (slots_.empty()) return std::string::npos;
  // Rebuild only ever uses 16 slots or a doubling of the current count, so the size is a power of
  // two and masking gives the hash modulo the size.
  const size_t mask = slots_.size() - 1;
  const uint64_t tag = hash >> 32;
  // Linear probing: the run from the home slot ends at the first free slot; since Set keeps the
  // table at most half full, a free slot always exists and the loop ends.
  for (size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    // A differing tag proves a different name, so the value is only read when the tags agree;
    // agreeing tags still need the full name comparison.
    if ((slots_[slot] >> 32) != tag) continue;
    // The low half stores position + 1 so that position 0 differs from a free slot: a low half of
    // 1 means values_[0].
    const size_t position = (slots_[slot] & 0xFFFFFFFFu) - 1;
    if (SameRegName(values_[position].name, name)) return position;
  }
  return std::string::npos;
}

void RegKeyData::Index(size_t position) {
  const size_t mask = slots_.size() - 1;
  // The stored hash is reused, so rebuilding never rehashes the names.
  const uint64_t hash = hashes_[position];
  size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  // Shifting right and then left by 32 clears the low half, leaving room for the position.
  slots_[slot] = (hash >> 32 << 32) | static_cast<uint64_t>(position + 1);
}

void RegKeyData::Rebuild(size_t slot_count) {
  // Every slot is cleared and each value is re-inserted in order, so the table again matches the
  // positions in values_.
  slots_.assign(slot_count, 0);
  for (size_t position = 0; position < values_.size(); ++position) Index(position);
}

RegValue* RegKeyData::Find(std::string_view name) {
  const size_t position = Position(name, HashName(name));
  return position != std::string::npos ? &values_[position] : nullptr;
}

const RegValue* RegKeyData::Find(std::string_view name) const {
  // The non-const lookup changes nothing, so casting away const only shares one implementation.
  return const_cast<RegKeyData*>(this)->Find(name);
}

void RegKeyData::Set(RegValue value) {
  const uint64_t hash = HashName(value.name);
  // On a matching name, the type, number and text are replaced but the stored name keeps its first
  // spelling: writing "Speed" over "speed" keeps "speed".
  if (const size_t position = Position(value.name, hash); position != std::string::npos) {
    RegValue& existing = values_[position];
    existing.type = value.type;
    existing.dword = value.dword;
    existing.text = std::move(value.text);
    return;
  }
  // A new name goes at the end, keeping first-write order; hashes_ grows in step so both vectors
  // share indices.
  values_.push_back(std::move(value));
  hashes_.push_back(hash);
  // Growth keeps the table at most half full: the first value makes 16 slots, and the ninth gives
  // 18 > 16, so the table doubles to 32 and every value is re-indexed.
  if (values_.size() * 2 > slots_.size()) {
    Rebuild(std::max<size_t>(16, slots_.size() * 2));
  } else {
    Index(values_.size() - 1);
  }
}

bool RegKeyData::Erase(std::string_view name) {
  const size_t position = Position(name, HashName(name));
  if (position == std::string::npos) return false;
  // Erasing shifts every later value down by one, which makes their slot entries stale, so the
  // whole table is rebuilt at its current size.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
  hashes_.erase(hashes_.begin() + static_cast<std::ptrdiff_t>(position));
  Rebuild(slots_.size());
  return true;
}

std::vector<std::string> SplitRegPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Using <= lets the last component after the final separator be read; an empty path runs the
  // loop once and yields an empty vector. Empty pieces between doubled or outer backslashes are
  // skipped.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

RegKeyData* RegistryTree::FindKey(const std::vector<std::string>& path) {
  // Lookup goes through the folded path, so any letter case of an existing key's path finds it.
  const auto found = index_.find(FoldedPath(path));
  return found != index_.end() ? &keys_[found->second] : nullptr;
}

const RegKeyData* RegistryTree::FindKey(const std::vector<std::string>& path) const {
  return const_cast<RegistryTree*>(this)->FindKey(path);
}

bool RegistryTree::KeyExists(const std::vector<std::string>& path) const {
  // A key that was never created still exists when a created key lies below it, found by a linear
  // scan over all keys: creating {"A", "B"} makes {"A"} exist.
  return FindKey(path) != nullptr ||
         std::any_of(keys_.begin(), keys_.end(),
                     [&](const RegKeyData& key) { return IsPrefix(path, key.path()); });
}

RegKeyData& RegistryTree::CreateKey(const std::vector<std::string>& path) {
  // try_emplace stores keys_.size() only when the folded path is new, which is exactly the index
  // the following emplace_back gives the key; an existing key, in any letter case, is returned
  // with its first spelling.
  const auto [slot, added] = index_.try_emplace(FoldedPath(path), keys_.size());
  if (added) keys_.emplace_back(path);
  return keys_[slot->second];
}

std::string EscapeRegText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Reserving the unescaped length is enough for text that needs no escaping; each escaped byte
  // takes three characters.
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      out += '%';
      // Example: "=" (0x3D) becomes "%3D", and "%" itself becomes "%25", so a literal percent sign
      // never reads as an escape.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Unescapes `text` into `out`, or only checks it when `out` is null (no allocation).
bool UnescapeInto(std::string_view text, std::string* out) {
  // With a null `out`, only validity is checked; ParseLines uses this for names and strings it
  // does not keep.
  if (out != nullptr) out->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      // A "%" needs two more characters: "%4" at the end of the text fails, since i + 2 then
      // equals the size.
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      if (out != nullptr) *out += static_cast<char>(high * 16 + low);
      // Skips the two hex digits; the loop's own increment then moves past them to the next byte.
      i += 2;
    } else if (NeedsEscape(byte)) {
      // Only what the writer would have escaped is refused; a raw one means damage.
      return false;
    } else if (out != nullptr) {
      *out += text[i];
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> UnescapeRegText(std::string_view text) {
  std::string out;
  if (!UnescapeInto(text, &out)) return std::nullopt;
  return out;
}

std::string SerializeRegistry(const RegistryTree& tree) {
  // The header line comes first because ParseLines rejects any non-blank file whose first line
  // differs from it.
  std::string out(kRegistryHeader);
  out += "\n# Written by slidesaver; the format is described in its docs/registry.md.\n";
  // Keys come out in creation order and values in first-write order, so a parse followed by a
  // write keeps the layout; a key with no values still writes its bracketed line and so keeps
  // existing.
  for (const RegKeyData& key : tree.keys()) {
    out += "\n[";
    out += EscapePath(key.path());
    out += "]\n";
    for (const RegValue& value : key.values()) {
      out += EscapeRegText(value.name);
      if (value.type == RegType::kDword) {
        out += "=dword:";
        // Numbers are written in plain decimal, the only form the parser's from_chars call
        // accepts.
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
                                       std::vector<std::string>* problems,
                                       const std::vector<std::string>* values_of) {
  RegistryTree tree;
  // Text made only of whitespace is an empty registry and needs no header line; any other text
  // must start with it.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return tree;

  RegKeyData* current = nullptr;
  bool keep_values = false;  // the current key's values are stored, not only checked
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
    // key_lost is only set once a key line has been seen, so a value before any key is reported as
    // outside any key rather than after a damaged line.
    key_lost = key_seen;
  };
  auto bad = [&](const std::string& why) {
    note(why);
    lose_key();
  };
  // A strict parse stops at the first failure; a salvaging one runs to the end of the text.
  while (start < text.size() && !(failed && !salvage)) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited elsewhere

    if (line_number == 1) {
      // A wrong first line counts as a bad line: a strict parse fails on it, while salvage goes on
      // with the rest.
      if (line != kRegistryHeader) bad("not a slidesaver registry file");
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '#') {
      // A comment before the first key line ends nothing.
      if (salvage && key_seen) lose_key();
      continue;
    }

    if (line.front() == '[') {
      current = nullptr;
      // At least one character must lie between the brackets, so "[]" is refused.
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
        // An empty component, from two separators in a row or one at either end, makes the key
        // line bad here, whereas SplitRegPath drops such pieces.
        good = part && !part->empty();
        if (good) path.push_back(std::move(*part));
        part_start = part_end + 1;
      }
      if (!good) {
        bad("bad key name");
        continue;
      }
      // A repeated key line, in any letter case, reopens the existing key, so its values merge
      // into it.
      current = &tree.CreateKey(path);
      // Keys not asked for are still created, so KeyExists answers for the whole file.
      keep_values = values_of == nullptr || SamePath(path, *values_of);
      key_seen = true;
      key_lost = false;
      continue;
    }

    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      bad("neither a key nor a value");
      continue;
    }
    // The line is checked first, so that strict and salvaging reads name the same fault.
    const bool keep = current != nullptr && keep_values;
    RegValue value;
    if (!UnescapeInto(line.substr(0, equals), keep ? &value.name : nullptr)) {
      bad("bad value name");
      continue;
    }
    const std::string_view data = line.substr(equals + 1);
    if (data.starts_with("dword:")) {
      const std::string_view digits = data.substr(6);
      uint32_t number = 0;
      const auto [end_ptr, status] =
          std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // Refused: no digits, a sign or other leading character, trailing characters such as "12x",
      // and anything above 4294967295, which from_chars reports as out of range.
      if (digits.empty() || status != std::errc() || end_ptr != digits.data() + digits.size()) {
        bad("bad number");
        continue;
      }
      value.type = RegType::kDword;
      value.dword = number;
    } else if (data.starts_with("string:")) {
      if (!UnescapeInto(data.substr(7), keep ? &value.text : nullptr)) {
        bad("bad string");
        continue;
      }
      value.type = RegType::kString;
    } else {
      bad("unknown value type");
      continue;
    }
    if (current == nullptr) {
      // Not a bad line of its own: its key line is lost or was never there.
      note(key_lost ? "value after a damaged line, its key unknown" : "value outside of any key");
      continue;
    }
    // A later line whose name is already in the key replaces that value, so the last line wins.
    if (keep) current->Set(std::move(value));
  }
  if (failed && !salvage) return std::nullopt;
  return tree;
}

}  // namespace

base::Result<RegistryTree> ParseRegistry(std::string_view text,
                                         const std::vector<std::string>* values_of) {
  std::vector<std::string> problems;
  std::optional<RegistryTree> tree = ParseLines(text, false, &problems, values_of);
  // A failed strict parse has always pushed at least one problem, because note appends before
  // setting failed, so front() names the first bad line.
  if (!tree) return base::Result<RegistryTree>::Error(problems.front());
  return std::move(*tree);
}

RegistryTree SalvageRegistry(std::string_view text, std::vector<std::string>* problems) {
  // A whole file is kept whole: comments only end keys in a file known to be damaged.
  if (std::optional<RegistryTree> whole = ParseLines(text, false, nullptr, nullptr))
    return std::move(*whole);
  // The salvaging pass never returns nullopt, because only a strict failure does, so this
  // dereference always has a tree.
  return *ParseLines(text, true, problems, nullptr);
}

}  // namespace platform
