#pragma once

/* The program list of a screen locker's user settings file (~/.xscreensaver), read the way
   the locker reads it. The file is a list of "key: value" lines; a line ending in a
   backslash goes on on the next one, and inside a value "\n" (backslash, n) separates the
   hacks of the "programs" list. The locker's settings tool writes one hack per line and
   wraps a long one over several:

     programs:                                                  \
                                maze --root                     \n\
     - GL:                      superquadrics --root            \n\
      "A long title"                                            \
                                  /home/u/show.scr              \
                                  --root                        \n\

   Each hack is [-] [VISUAL:] ["NAME"] COMMAND: "-" disables it, VISUAL picks its visual,
   NAME is the title shown for it. Edits here touch only the text of the hacks they change,
   so the rest of the file is kept byte for byte, and every edit is read back with the same
   parser before it is accepted. */

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saverpack {

// One hack of the list as the locker reads it, and where its text lies in the file.
struct ListedHack {
  bool enabled = true;
  std::string visual;   // "GL" in "GL:"; empty when none
  std::string name;     // the text between the quotes; empty when none
  std::string command;  // the rest, without surrounding white space
  // File offsets: [text_begin, text_end) spans the name (with its quotes) and the command;
  // [entry_begin, entry_end) the whole entry from just after the separator before it to
  // just after its own separator (or its last character when none follows).
  size_t text_begin = 0, text_end = 0;
  size_t entry_begin = 0, entry_end = 0;
};

// The last "programs" setting of a settings file (the locker keeps the last one).
struct ProgramList {
  std::vector<ListedHack> hacks;
  size_t line_begin = 0;       // the setting's first character in the file
  size_t value_begin = 0;      // just after its ":"
  size_t line_end = 0;         // its final newline (or the end of the text)
  size_t last_line_begin = 0;  // the first character of its last line in the file
  bool blank = true;           // the value holds nothing but white space
  bool separated = false;      // a separator follows the last hack
};

// The list in `file_text`, or none when the file has no "programs" setting.
std::optional<ProgramList> ParseProgramList(std::string_view file_text);

// One entry's text (as a list line holds it before the locker splits the list) read as
// the locker reads a hack.
ListedHack ParseHackEntry(std::string_view entry);

// The number in the file's last "selected" setting (the chosen hack's index) and where it
// stands; none when the setting is missing or not a number.
struct SelectedHack {
  long index = 0;
  size_t value_begin = 0, value_end = 0;
};
std::optional<SelectedHack> FindSelectedHack(std::string_view file_text);

// `"TITLE"  COMMAND`: the title (UTF-8) reduced to what fits between the quotes. The result
// is the entry as the locker should read it; EntryFileText gives its form in the file.
std::string HackEntry(const std::string& title, const std::string& command);

// `path` as one shell word: unchanged when it holds only safe characters, else quoted.
std::string ShellWord(const std::string& path);

// Whether a hack's command runs `hack_path` (its first shell word is that path).
bool RunsHack(const ListedHack& hack, const std::string& hack_path);

// The result of an edit: the new file text, or why the file was left alone.
struct ListEdit {
  std::string text;
  std::string error;
  int changed = 0;        // entries replaced, added or removed
  bool replaced = false;  // AddHackEntry replaced entries instead of adding one
  bool ok() const { return error.empty(); }
};

// The file text with `entry` (from HackEntry) in its program list. Every entry that runs
// `hack_path` is replaced whole (a "-" that disables it and its visual are kept); without
// one, the entry goes at the end of the list, so the indexes of the existing entries (the
// "selected" setting) still point where they did. A text without a program list gets
// `default_list` (the system's list, a "programs:" setting, may be empty) appended first,
// so the user keeps the hacks they had.
ListEdit AddHackEntry(const std::string& file_text, const std::string& entry,
                      const std::string& hack_path, const std::string& default_list);

// The file text without the entries that run `hack_path`; the "selected" setting is moved
// with the entries after them, and set to -1 (none) when it chose one of them.
ListEdit RemoveHackEntries(const std::string& file_text, const std::string& hack_path);

// The "programs" setting of the system's defaults file text ("*programs:" there), as a
// "programs:" setting ending with a newline; empty when the text has none.
std::string ProgramListResource(const std::string& defaults_text);

}  // namespace saverpack
