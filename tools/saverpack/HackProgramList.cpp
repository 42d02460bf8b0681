#include "saverpack/HackProgramList.h"

#include <vector>

namespace saverpack {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string RightTrimmed(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
  return s.substr(0, end);
}

// A resource line continues on the next when it ends with an odd number of backslashes.
bool Continues(const std::string& line) {
  const std::string t = RightTrimmed(line);
  size_t n = 0;
  while (n < t.size() && t[t.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

// The position after "programs:" when `line` starts that resource, else npos. Accepts the
// forms a resource file may use: "programs:", "*programs:", "xscreensaver.programs:".
size_t ProgramsValueStart(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return std::string::npos;
  for (const char* prefix : {"*", "xscreensaver.", "XScreenSaver.", "xscreensaver*"}) {
    const std::string p = prefix;
    if (line.compare(i, p.size(), p) == 0) {
      i += p.size();
      break;
    }
  }
  const std::string key = "programs";
  if (line.compare(i, key.size(), key) != 0) return std::string::npos;
  i = line.find_first_not_of(" \t", i + key.size());
  if (i == std::string::npos || line[i] != ':') return std::string::npos;
  return i + 1;
}

// Whether a list line's entry runs `hack_path` (the path as one word of the command).
bool NamesHack(const std::string& line, const std::string& hack_path) {
  for (size_t at = line.find(hack_path); at != std::string::npos;
       at = line.find(hack_path, at + 1)) {
    const size_t after = at + hack_path.size();
    const char before_c = at == 0 ? ' ' : line[at - 1];
    const char after_c = after >= line.size() ? ' ' : line[after];
    const bool starts = before_c == ' ' || before_c == '\t' || before_c == '\'';
    const bool ends = after_c == ' ' || after_c == '\t' || after_c == '\'' || after_c == '\\';
    if (starts && ends) return true;
  }
  return false;
}

// One list line as the locker's settings tool writes it, "-" first when disabled.
std::string ListLine(const std::string& entry, bool continues, bool disabled = false) {
  return std::string(disabled ? "- " : "") + "\t\t\t\t" + entry + "\t\\n" + (continues ? "\\" : "");
}

std::string Joined(const std::vector<std::string>& lines, bool final_newline) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || final_newline) out += '\n';
  }
  return out;
}

}  // namespace

std::string HackEntry(const std::string& title, const std::string& command) {
  std::string clean;
  for (unsigned char c : title) {
    // Quotes and backslashes would end or escape the name; control bytes break the line.
    if (c >= 0x20 && c != 0x7F && c != '"' && c != '\\') clean += static_cast<char>(c);
  }
  if (clean.empty()) return command;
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

std::string ProgramListResource(const std::string& defaults_text) {
  const std::vector<std::string> lines = SplitLines(defaults_text);
  bool continued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool starts = !continued && ProgramsValueStart(lines[i]) != std::string::npos;
    continued = Continues(lines[i]);
    if (!starts) continue;
    std::string block;
    size_t j = i;
    for (; j < lines.size(); ++j) {
      block += lines[j] + "\n";
      if (!Continues(lines[j])) break;
    }
    const size_t star = block.find('*');
    if (star != std::string::npos && star < block.find(':')) block.erase(star, 1);
    return block;
  }
  return {};
}

std::string AddHackEntry(const std::string& file_text, const std::string& entry,
                         const std::string& hack_path, const std::string& default_list) {
  std::vector<std::string> lines = SplitLines(file_text);
  const bool final_newline = file_text.empty() || file_text.back() == '\n';

  // Find the list: its first line and its last one.
  size_t first = std::string::npos, last = std::string::npos;
  bool continued = false;
  for (size_t i = 0; i < lines.size() && first == std::string::npos; ++i) {
    if (!continued && ProgramsValueStart(lines[i]) != std::string::npos) {
      first = last = i;
      while (last < lines.size() && Continues(lines[last])) ++last;
      if (last == lines.size()) last = lines.size() - 1;  // a file cut inside the list
    }
    continued = Continues(lines[i]);
  }
  if (first == std::string::npos) {
    std::string text = file_text;
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::string list = default_list;
    if (ProgramsValueStart(list) == std::string::npos) list = "programs:\n";
    return AddHackEntry(text + list, entry, hack_path, "");
  }

  for (size_t i = first; i <= last; ++i) {
    std::string& line = lines[i];
    const size_t value = i == first ? ProgramsValueStart(line) : 0;
    if (!NamesHack(line.substr(value), hack_path)) continue;
    const std::string rest = line.substr(value);
    const size_t word = rest.find_first_not_of(" \t");
    const bool disabled = word != std::string::npos && rest[word] == '-';
    std::string replaced = ListLine(entry, Continues(line), disabled);
    if (i == first) replaced = line.substr(0, value) + replaced;
    line = replaced;
    return Joined(lines, final_newline);
  }

  // Append: the list's last line now continues onto our entry.
  std::string& tail = lines[last];
  const std::string trimmed = RightTrimmed(tail);
  const size_t value = last == first ? ProgramsValueStart(tail) : 0;
  const bool empty_value = trimmed.find_first_not_of(" \t", value) == std::string::npos;
  const bool has_separator =
      trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "\\n") == 0;
  if (empty_value) {
    tail = trimmed + "\t\\";
  } else if (has_separator) {
    tail = trimmed + "\\";
  } else {
    tail = trimmed + " \\n\\";
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, ListLine(entry, false));
  return Joined(lines, true);
}

}  // namespace saverpack
