#include "saverpack/HackProgramList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace saverpack {
namespace {

// A character of a setting as the locker reads it, with the bytes of the file it came
// from: one byte, or two for an escape such as "\n".
struct SourceChar {
  char c;
  size_t begin, end;
};

// One setting: physical lines joined where a line ends in a backslash, escapes decoded.
struct LogicalLine {
  size_t begin = 0;            // its first byte
  size_t end = 0;              // its final newline, or the end of the text
  size_t last_line_begin = 0;  // the first byte of its last physical line
  bool joined = false;         // more than one physical line
  std::vector<SourceChar> chars;
};

// The locker's rules: a line whose last character before the newline is a backslash goes
// on on the next one (both go), unless the line so far is that short; then "\n", "\r" and
// "\t" become their control characters and a backslash before any other character
// leaves that character.
std::vector<LogicalLine> LogicalLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    LogicalLine line;
    line.begin = pos;
    std::vector<std::pair<char, size_t>> joined;
    auto read_physical = [&]() {
      if (pos >= text.size()) return false;
      line.last_line_begin = pos;
      while (pos < text.size()) {
        const char c = text[pos];
        joined.emplace_back(c, pos++);
        if (c == '\n') break;
      }
      return true;
    };
    read_physical();
    while (joined.size() > 2 &&
           (joined.back().first != '\n' || joined[joined.size() - 2].first == '\\')) {
      if (joined[joined.size() - 2].first == '\\') joined.resize(joined.size() - 2);
      if (!read_physical()) break;
      line.joined = true;
    }
    line.end = text[pos - 1] == '\n' ? pos - 1 : pos;
    for (size_t i = 0; i < joined.size(); ++i) {
      const auto [c, at] = joined[i];
      if (c != '\\') {
        line.chars.push_back({c, at, at + 1});
        continue;
      }
      if (i + 1 >= joined.size()) break;  // a lone final backslash ends the text
      const char next = joined[i + 1].first;
      const char decoded = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
      line.chars.push_back({decoded, at, joined[i + 1].second + 1});
      ++i;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool IsStripped(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A "key: value" setting of a logical line: indexes into its chars.
struct Setting {
  std::string key;
  size_t colon = 0;
  size_t value_first = 0, value_last = 0;  // value_first > value_last: empty value
};

std::optional<Setting> ReadSetting(const LogicalLine& line) {
  const std::vector<SourceChar>& chars = line.chars;
  size_t first = 0, last = chars.size();
  while (first < last && IsStripped(chars[first].c)) ++first;
  while (last > first && IsStripped(chars[last - 1].c)) --last;
  if (first == last) return std::nullopt;
  const char lead = chars[first].c;
  if (lead == '#' || lead == '!' || lead == ';') return std::nullopt;
  Setting setting;
  size_t colon = first;
  while (colon < last && chars[colon].c != ':') setting.key += chars[colon++].c;
  if (colon == last) return std::nullopt;
  setting.colon = colon;
  size_t value_first = colon + 1;
  while (value_first < last && IsStripped(chars[value_first].c)) ++value_first;
  setting.value_first = value_first;
  setting.value_last = last == 0 ? 0 : last - 1;
  if (value_first >= last) setting.value_last = value_first - 1;  // empty
  return setting;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The key of a defaults file, where settings carry a class or "*" in front.
std::string DefaultsKey(std::string key) {
  for (const char* prefix : {"*", "xscreensaver.", "xscreensaver*"}) {
    const std::string p = prefix;
    if (key.size() >= p.size() && EqualsNoCase(std::string_view(key).substr(0, p.size()), p)) {
      return key.substr(p.size());
    }
  }
  return key;
}

// Reads one hack from chars[first, end) (not blank) as the locker does.
ListedHack ReadHack(const std::vector<SourceChar>& chars, size_t first, size_t end) {
  ListedHack hack;
  size_t i = first;
  auto skip_space = [&] {
    while (i < end && IsSpace(chars[i].c)) ++i;
  };
  skip_space();
  if (i < end && chars[i].c == '-') {
    hack.enabled = false;
    ++i;
    skip_space();
  }
  size_t j = i;
  while (j < end && chars[j].c != ':' && chars[j].c != '"' && !IsSpace(chars[j].c)) ++j;
  if (j < end && chars[j].c == ':') {
    for (size_t k = i; k < j; ++k) hack.visual += chars[k].c;
    i = j + 1;
    skip_space();
  }
  const size_t text_first = i;
  if (i < end && chars[i].c == '"') {
    ++i;
    while (i < end && chars[i].c != '"') hack.name += chars[i++].c;
    if (i < end) ++i;
    skip_space();
  }
  size_t last = end;
  while (last > i && IsSpace(chars[last - 1].c)) --last;
  for (size_t k = i; k < last; ++k) hack.command += chars[k].c;
  if (text_first < last) {
    hack.text_begin = chars[text_first].begin;
    hack.text_end = chars[last - 1].end;
  } else {
    hack.text_begin = hack.text_end = i > first ? chars[i - 1].end : chars[first].begin;
  }
  return hack;
}

bool SameHack(const ListedHack& a, const ListedHack& b) {
  return a.enabled == b.enabled && a.visual == b.visual && a.name == b.name &&
         a.command == b.command;
}

bool SameHacks(const std::vector<ListedHack>& a, const std::vector<ListedHack>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameHack);
}

// The entry as the file holds it: a backslash would escape the character after it.
std::optional<std::string> EntryFileText(const std::string& entry) {
  std::string text;
  for (char c : entry) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return std::nullopt;
    if (c == '\\') text += '\\';
    text += c;
  }
  return text;
}

// The first word of a shell command, its quotes and escapes removed.
std::string FirstShellWord(const std::string& command) {
  std::string word;
  size_t i = 0;
  while (i < command.size() && !IsSpace(command[i])) {
    const char c = command[i];
    if (c == '\'') {
      for (++i; i < command.size() && command[i] != '\''; ++i) word += command[i];
      ++i;
    } else if (c == '"') {
      for (++i; i < command.size() && command[i] != '"'; ++i) {
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::string_view("$`\"\\").find(command[i + 1]) != std::string_view::npos) {
          ++i;
        }
        word += command[i];
      }
      ++i;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  return word;
}

struct Replacement {
  size_t begin, end;
  std::string text;
};

std::string Applied(std::string text, std::vector<Replacement> replacements) {
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.begin > b.begin; });
  for (const Replacement& r : replacements) text.replace(r.begin, r.end - r.begin, r.text);
  return text;
}

ListEdit Refused(const std::string& why) {
  ListEdit edit;
  edit.error = why;
  return edit;
}

}  // namespace

std::optional<ProgramList> ParseProgramList(std::string_view file_text) {
  std::optional<ProgramList> found;
  for (const LogicalLine& line : LogicalLines(file_text)) {
    const std::optional<Setting> setting = ReadSetting(line);
    if (!setting || !EqualsNoCase(setting->key, "programs")) continue;
    ProgramList list;
    list.line_begin = line.begin;
    list.value_begin = line.chars[setting->colon].end;
    list.line_end = line.end;
    list.last_line_begin = line.joined ? line.last_line_begin : line.begin;
    // Whether the value holds a hack, and whether a separator follows its last one (an
    // escaped newline, two bytes; the line's own newline does not separate).
    for (size_t i = setting->colon + 1; i < line.chars.size(); ++i) {
      const SourceChar& s = line.chars[i];
      if (!IsStripped(s.c)) {
        list.blank = false;
        list.separated = false;
      } else if (s.c == '\n' && s.end - s.begin == 2) {
        list.separated = true;
      }
    }
    // Hacks are separated by newlines; stretches of blanks between them are no hacks.
    size_t entry_begin = list.value_begin;
    size_t start = setting->value_first;
    const size_t stop = setting->value_last + 1;
    while (start < stop) {
      size_t end = start;
      while (end < stop && line.chars[end].c != '\n') ++end;
      const bool blank = std::all_of(line.chars.begin() + start, line.chars.begin() + end,
                                     [](const SourceChar& s) { return s.c == ' ' || s.c == '\t'; });
      if (!blank) {
        ListedHack hack = ReadHack(line.chars, start, end);
        hack.entry_begin = entry_begin;
        hack.entry_end = end < stop ? line.chars[end].end : hack.text_end;
        // The value's end was stripped of blanks, and with them of a separator after the
        // last hack: that separator belongs to it too.
        for (size_t k = stop; end == stop && k < line.chars.size(); ++k) {
          const SourceChar& after = line.chars[k];
          if (!IsStripped(after.c)) break;
          if (after.c == '\n' && after.end - after.begin == 2) {
            hack.entry_end = after.end;
            break;
          }
        }
        list.hacks.push_back(std::move(hack));
      }
      if (end < stop) entry_begin = line.chars[end].end;
      start = end + 1;
    }
    found = std::move(list);
  }
  return found;
}

ListedHack ParseHackEntry(std::string_view entry) {
  std::vector<SourceChar> chars;
  for (size_t i = 0; i < entry.size(); ++i) chars.push_back({entry[i], i, i + 1});
  return chars.empty() ? ListedHack{} : ReadHack(chars, 0, chars.size());
}

std::optional<SelectedHack> FindSelectedHack(std::string_view file_text) {
  std::optional<SelectedHack> found;
  for (const LogicalLine& line : LogicalLines(file_text)) {
    const std::optional<Setting> setting = ReadSetting(line);
    if (!setting || !EqualsNoCase(setting->key, "selected")) continue;
    found.reset();
    std::string value;
    for (size_t i = setting->value_first; i <= setting->value_last && i < line.chars.size(); ++i) {
      value += line.chars[i].c;
    }
    const bool digits = !value.empty() &&
                        std::all_of(value.begin() + (value[0] == '-' ? 1 : 0), value.end(),
                                    [](char c) { return c >= '0' && c <= '9'; }) &&
                        value != "-" && value.size() < 10;
    if (!digits) continue;
    SelectedHack selected;
    selected.index = std::strtol(value.c_str(), nullptr, 10);
    selected.value_begin = line.chars[setting->value_first].begin;
    selected.value_end = line.chars[setting->value_last].end;
    found = selected;
  }
  return found;
}

std::string HackEntry(const std::string& title, const std::string& command) {
  std::string clean;
  for (unsigned char c : title) {
    // Quotes and backslashes would end or escape the name; control bytes break the line.
    if (c >= 0x20 && c != 0x7F && c != '"' && c != '\\') clean += static_cast<char>(c);
  }
  if (clean.find_first_not_of(' ') == std::string::npos) return command;
  return "\"" + clean + "\"  " + command;
}

std::string ShellWord(const std::string& path) {
  bool safe = !path.empty();
  for (unsigned char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    safe = safe && ok;
  }
  if (safe) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool RunsHack(const ListedHack& hack, const std::string& hack_path) {
  return !hack_path.empty() && FirstShellWord(hack.command) == hack_path;
}

ListEdit AddHackEntry(const std::string& file_text, const std::string& entry,
                      const std::string& hack_path, const std::string& default_list) {
  if (file_text.find('\0') != std::string::npos) return Refused("it holds NUL bytes");
  const std::optional<std::string> entry_text = EntryFileText(entry);
  if (!entry_text) return Refused("the entry holds control characters");
  const ListedHack parsed_entry = ParseHackEntry(entry);

  std::optional<ProgramList> list = ParseProgramList(file_text);
  std::string text = file_text;
  if (!list) {
    // A final line that goes on would swallow the list's first line: end it first.
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\\n") == 0) text += '\n';
    text += ParseProgramList(default_list) ? default_list : std::string("programs:\n");
    list = ParseProgramList(text);
    if (!list) return Refused("a program list cannot be added to it");
  }

  std::vector<ListedHack> expected = list->hacks;
  std::vector<Replacement> replacements;
  for (ListedHack& hack : expected) {
    if (!RunsHack(hack, hack_path)) continue;
    replacements.push_back({hack.text_begin, hack.text_end, *entry_text});
    hack.name = parsed_entry.name;
    hack.command = parsed_entry.command;
  }
  if (replacements.empty()) {
    // At the end of the list, in the settings tool's layout: one hack per line, each
    // ending with its separator.
    const std::string line = "\t\t\t\t" + *entry_text + "\t\\n";
    const bool blank = list->blank, separated = list->separated;
    const std::string_view last_line = std::string_view(text).substr(
        list->last_line_begin, list->line_end - list->last_line_begin);
    const bool empty_last_line = list->last_line_begin > list->line_begin &&
                                 last_line.find_first_not_of(" \t\r") == std::string_view::npos;
    if (empty_last_line) {
      // The settings tool ends the list with a separator and an empty line: ours goes
      // before that line.
      const std::string lead = blank || separated ? "" : "\\n\\\n";
      replacements.push_back({list->last_line_begin, list->last_line_begin, lead + line + "\\\n"});
    } else {
      size_t at = list->line_end;
      if (at > list->line_begin && text[at - 1] == '\r') --at;
      const std::string lead = blank ? "\t\\\n" : separated ? "\\\n" : " \\n\\\n";
      replacements.push_back({at, at, lead + line});
    }
    expected.push_back(parsed_entry);
  }

  ListEdit edit;
  edit.changed = static_cast<int>(replacements.size());
  edit.replaced = expected.size() == list->hacks.size();
  edit.text = Applied(text, replacements);
  const std::optional<ProgramList> check = ParseProgramList(edit.text);
  if (!check || !SameHacks(check->hacks, expected)) {
    return Refused("its program list is laid out in a way this tool cannot edit safely");
  }
  return edit;
}

ListEdit RemoveHackEntries(const std::string& file_text, const std::string& hack_path) {
  if (file_text.find('\0') != std::string::npos) return Refused("it holds NUL bytes");
  ListEdit edit;
  edit.text = file_text;
  const std::optional<ProgramList> list = ParseProgramList(file_text);
  if (!list) return edit;
  std::vector<ListedHack> expected;
  std::vector<Replacement> replacements;
  std::optional<SelectedHack> selected = FindSelectedHack(file_text);
  long new_selected = selected ? selected->index : 0;
  for (size_t i = 0; i < list->hacks.size(); ++i) {
    const ListedHack& hack = list->hacks[i];
    if (!RunsHack(hack, hack_path)) {
      expected.push_back(hack);
      continue;
    }
    replacements.push_back({hack.entry_begin, hack.entry_end, ""});
    if (selected && static_cast<long>(i) < selected->index) --new_selected;
    if (selected && static_cast<long>(i) == selected->index) new_selected = -1;
  }
  if (replacements.empty()) return edit;
  if (selected && new_selected != selected->index) {
    const size_t begin = selected->value_begin, end = selected->value_end;
    const bool overlaps =
        std::any_of(replacements.begin(), replacements.end(),
                    [&](const Replacement& r) { return begin < r.end && r.begin < end; });
    if (overlaps) return Refused("its \"selected\" setting lies inside the program list");
    replacements.push_back({begin, end, std::to_string(new_selected)});
  }
  edit.changed = static_cast<int>(list->hacks.size() - expected.size());
  edit.text = Applied(file_text, replacements);
  const std::optional<ProgramList> check = ParseProgramList(edit.text);
  const std::optional<SelectedHack> check_selected = FindSelectedHack(edit.text);
  const bool selected_ok = !selected || (check_selected && check_selected->index == new_selected);
  if (!check || !SameHacks(check->hacks, expected) || !selected_ok) {
    return Refused("its program list is laid out in a way this tool cannot edit safely");
  }
  return edit;
}

std::string ProgramListResource(const std::string& defaults_text) {
  std::string found;
  for (const LogicalLine& line : LogicalLines(defaults_text)) {
    const std::optional<Setting> setting = ReadSetting(line);
    if (!setting || !EqualsNoCase(DefaultsKey(setting->key), "programs")) continue;
    const size_t value = line.chars[setting->colon].end;
    found = "programs:" + defaults_text.substr(value, line.end - value) + "\n";
  }
  return found;
}

}  // namespace saverpack
