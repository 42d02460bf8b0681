// The screen locker's program list read and edited as the locker reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saverpack/HackProgramList.h"

namespace saverpack {
namespace {

// The hack's path, used both inside the fixtures' commands and as the key for finding, replacing
// and removing its entry.
const std::string kHack = "/home/u/.local/share/slidesaver/hacks/Show.scr";

// ~/.xscreensaver as xscreensaver-settings 6.06 writes it (cut short): a hack with a long
// title and path wrapped over three lines, "-" and visual prefixes, a separator after the
// last hack and an empty line ending the list.
std::string SettingsToolFile(const std::string& first_column = " ") {
  // first_column goes before the quoted title, so "- " disables the wrapped hack; each "\n"
  // followed by a final backslash ends an entry and continues the line, giving maze, the wrapped
  // hack, superquadrics and attraction in that order.
  return "# XScreenSaver Preferences File\n"
         "# Written by xscreensaver-settings 6.06 for u on Tue Dec 15 21:54:01 2026.\n"
         "\n"
         "mode:\t\tone\n"
         "selected:\t2\n"
         "\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n" +
         first_column + "\"Caf\xc3\xa9 Cr\xc3\xa8me with a long title\"\t\t\t\t\t      \\\n" +
         "\t\t\t\t  " + kHack + "   \\\n" +
         "\t\t\t\t  --root\t\t\t\t    \\n\\\n"
         "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
         "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
         "\n"
         "\n"
         "pointerHysteresis:  10\n";
}

// A flat copy of a parsed entry, so lists can be compared and printed.
struct Hack {
  bool enabled;
  std::string visual, name, command;
};

// The result is empty both when there is no list and when the list is empty; tests that must tell
// these apart call ParseProgramList themselves.
std::vector<Hack> Hacks(const std::string& text) {
  std::vector<Hack> hacks;
  const auto list = ParseProgramList(text);
  if (!list) return hacks;
  for (const ListedHack& h : list->hacks) hacks.push_back({h.enabled, h.visual, h.name, h.command});
  return hacks;
}

// One line per hack, "+" or "-" for enabled, then visual, name and command in brackets, so a whole
// list compares as one string and prints readably on failure.
std::string Show(const std::vector<Hack>& hacks) {
  std::string out;
  for (const Hack& h : hacks) {
    out += std::string(h.enabled ? "+" : "-") + "[" + h.visual + "][" + h.name + "][" + h.command +
           "]\n";
  }
  return out;
}

// The command with its runs of white space made one blank, as the locker shows it.
std::string Squeezed(const std::string& command) {
  // For example "\t\ta \t b" becomes "a b": leading blanks are dropped and a single trailing blank
  // is kept.
  std::string out;
  for (char c : command) {
    const bool space = c == ' ' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

TEST(ProgramList, ReadsTheSettingsToolsFileAsTheLockerDoes) {
  // With the default blank first column every hack but superquadrics is enabled.
  const std::vector<Hack> hacks = Hacks(SettingsToolFile());
  ASSERT_EQ(hacks.size(), 4u) << Show(hacks);
  EXPECT_EQ(hacks[0].command, "maze --root");
  EXPECT_EQ(hacks[1].name, "Caf\xc3\xa9 Cr\xc3\xa8me with a long title");
  // The wrapped command keeps the tabs and blanks of its three lines, so it is compared squeezed.
  EXPECT_EQ(Squeezed(hacks[1].command), kHack + " --root");  // three lines, one hack
  EXPECT_TRUE(hacks[1].enabled);
  EXPECT_FALSE(hacks[2].enabled);
  EXPECT_EQ(hacks[2].visual, "GL");
  EXPECT_EQ(hacks[2].command, "superquadrics --root");
  EXPECT_EQ(hacks[3].command, "attraction --root");
}

TEST(ProgramList, FollowsTheLockersLineRules) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;  // Show() of the hacks; "none" when there is no list
  } cases[] = {
      {"a comment's final backslash swallows the next line", "# note \\\nprograms: a --root\n",
       "none"},
      {"a blank before the colon makes another key", "programs : a --root\n", "none"},
      {"the key's letter case does not matter", "Programs: a --root\n", "+[][][a --root]\n"},
      {"the last list counts", "programs: a\nprograms: b \\n c\n", "+[][][b]\n+[][][c]\n"},
      {"a backslash before the newline only continues right before it", "programs: a \\n \\ \nb\n",
       "+[][][a]\n"},
      {"escapes: \\\\ is a backslash, \\\" a quote, \\t a tab",
       "programs: \"T\\\"x\" cmd \\\\w \\tz\n", "+[][T][x\" cmd \\w \tz]\n"},
      {"blank entries are no hacks", "programs: \\n \\n\\\n \\n a\n", "+[][][a]\n"},
      {"a visual needs its colon before any blank", "programs: - GL: a\\n b: c\\n d e:f\n",
       "-[GL][][a]\n+[b][][c]\n+[][][d e:f]\n"},
  };
  for (const auto& c : cases) {
    const auto list = ParseProgramList(c.text);
    // ParseProgramList is asked first, because Hacks() also returns an empty list when there is
    // none.
    EXPECT_EQ(list ? Show(Hacks(c.text)) : "none", c.expected) << c.name;
  }
}

TEST(ProgramList, ReplacesAWrappedEntryWholeAndKeepsEverythingElse) {
  // " " leaves the wrapped entry enabled, while "- " disables it.
  for (const std::string first_column : {" ", "- "}) {
    SCOPED_TRACE("first column '" + first_column + "'");
    const std::string before = SettingsToolFile(first_column);
    const std::string entry = HackEntry("Summer", kHack + " --root");
    // The file already has an entry running kHack, so it is replaced in place rather than a new
    // one added.
    const ListEdit edit = AddHackEntry(before, entry, kHack, "");
    ASSERT_TRUE(edit.ok()) << edit.error;
    EXPECT_EQ(edit.changed, 1);
    // The three lines become one; the "-" that disables it stays.
    std::string expected = before;
    // From the title's opening quote to the end of "--root" on the third line (6 is the length of
    // "--root"); a disabling "- " lies before from and so stays.
    const size_t from = expected.find("\"Caf");
    const size_t to = expected.find("--root", from) + 6;
    // HackEntry's layout: the quoted name, two blanks, then the command.
    expected.replace(from, to - from, "\"Summer\"  " + kHack + " --root");
    EXPECT_EQ(edit.text, expected);
    const std::vector<Hack> hacks = Hacks(edit.text);
    ASSERT_EQ(hacks.size(), 4u) << Show(hacks);
    EXPECT_EQ(hacks[1].name, "Summer");
    EXPECT_EQ(hacks[1].command, kHack + " --root");
    EXPECT_EQ(hacks[1].enabled, first_column == " ");
  }
}

TEST(ProgramList, AppendsInEveryLayoutSoTheLockerReadsOneMoreHack) {
  const std::string entry = HackEntry("Holiday", kHack + " --root");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"settings tool", SettingsToolFile()},
      {"last entry with separator", "programs:\t\\\n\ta --root \\n\\\n\tb --root \\n\nlock: 1\n"},
      {"last entry without separator", "programs:\t\\\n\ta --root \\n\\\n\tb --root\nlock: 1\n"},
      {"one line", "programs: a --root\n"},
      {"empty", "programs:\nlock: 1\n"},
      {"at the end without a newline", "lock: 1\nprograms: a --root"},
      {"CRLF", "programs: a --root \\n\r\nlock: 1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string other = "/usr/lib/xscreensaver/other.scr";
    // No entry runs other, so in every layout the new entry must be appended.
    const ListEdit edit = AddHackEntry(c.text, entry, other, "");
    ASSERT_TRUE(edit.ok()) << edit.error;
    // The expected list is the old one with the new hack at its end.
    std::vector<Hack> expected = Hacks(c.text);
    expected.push_back({true, "", "Holiday", kHack + " --root"});
    EXPECT_EQ(Show(Hacks(edit.text)), Show(expected)) << edit.text;
    // Only text was added: what was there before stands as it stood.
    size_t at = 0;
    for (char ch : c.text) {
      at = edit.text.find(ch, at);
      ASSERT_NE(at, std::string::npos);
      ++at;
    }
  }
}

TEST(ProgramList, WithoutAListTheSystemsListComesFirst) {
  const std::string defaults =
      "*mode:\t\t\trandom\n"
      "*programs:\t\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
      "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
      "\n"
      "*pointerHysteresis: 10\n";
  const std::string list = ProgramListResource(defaults);
  // The resource list comes back as a plain "programs:" entry, with the "*" dropped.
  EXPECT_EQ(list.rfind("programs:", 0), 0u);
  // The file has no list (its only line ends in a continuation backslash), so the system list is
  // taken and the new hack follows its two entries.
  const ListEdit edit =
      AddHackEntry("lock:\t\tFalse\\\n", HackEntry("Holiday", kHack + " --root"), kHack, list);
  ASSERT_TRUE(edit.ok()) << edit.error;
  EXPECT_EQ(
      Show(Hacks(edit.text)),
      "+[][][maze --root]\n-[GL][][superquadrics --root]\n+[][Holiday][" + kHack + " --root]\n");
}

TEST(ProgramList, TheFileHoldsBackslashesEscapedAndNamesClean) {
  // A path with a quote is quoted for the shell with a backslash, which the file escapes.
  const std::string path = "/home/it's/hacks/Show.scr";
  const std::string entry = HackEntry("Say \"hi\"\n\\n\\ now", ShellWord(path) + " --root");
  EXPECT_EQ(entry, "\"Say hin now\"  '/home/it'\\''s/hacks/Show.scr' --root");
  const ListEdit edit = AddHackEntry("programs:\n", entry, path, "");
  ASSERT_TRUE(edit.ok()) << edit.error;
  EXPECT_NE(edit.text.find("'/home/it'\\\\''s/hacks/Show.scr'"), std::string::npos) << edit.text;
  const auto list = ParseProgramList(edit.text);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->hacks.size(), 1u);
  // Parsing undoes the file's escaping, giving back the shell word as built.
  EXPECT_EQ(list->hacks[0].command, "'/home/it'\\''s/hacks/Show.scr' --root");
  // RunsHack matches the entry by the unquoted path.
  EXPECT_TRUE(RunsHack(list->hacks[0], path));
  // A second install finds it again by the unquoted path.
  const ListEdit again =
      AddHackEntry(edit.text, HackEntry("B", ShellWord(path) + " --root"), path, "");
  ASSERT_TRUE(again.ok());
  // The second install replaces the first, so one entry changes and the list still holds one hack.
  EXPECT_EQ(again.changed, 1);
  EXPECT_EQ(ParseProgramList(again.text)->hacks.size(), 1u);
}

TEST(ProgramList, RemovesEntriesAndMovesTheSelection) {
  const std::string before = SettingsToolFile();
  // Selected 2 (superquadrics) comes after the removed hack 1: it moves to 1.
  const ListEdit edit = RemoveHackEntries(before, kHack);
  ASSERT_TRUE(edit.ok()) << edit.error;
  EXPECT_EQ(edit.changed, 1);
  EXPECT_EQ(Show(Hacks(edit.text)),
            "+[][][maze --root]\n-[GL][][superquadrics --root]\n+[][][attraction --root]\n");
  ASSERT_TRUE(FindSelectedHack(edit.text));
  // Indexes count from 0 in the edited list.
  EXPECT_EQ(FindSelectedHack(edit.text)->index, 1);

  std::string chosen = before;
  // 11 is the length of "selected:\t2".
  chosen.replace(chosen.find("selected:\t2"), 11, "selected:\t1");
  // When the selected hack itself is removed, no hack is selected: index -1.
  EXPECT_EQ(FindSelectedHack(RemoveHackEntries(chosen, kHack).text)->index, -1);
  // Nothing to remove: nothing changes.
  const ListEdit none = RemoveHackEntries(before, "/elsewhere/Show.scr");
  EXPECT_EQ(none.changed, 0);
  EXPECT_EQ(none.text, before);
}

TEST(ProgramList, AddingThenRemovingGivesTheListBack) {
  const struct {
    std::string text;
    bool same_bytes;  // the settings tool's layouts come back byte for byte
  } cases[] = {
      {SettingsToolFile(), true},
      {"programs:\t\\\n\ta --root \\n\\\n\tb --root \\n\n", true},
      {"programs: a --root\n", false},  // gains a separator after "a --root"
  };
  for (const auto& c : cases) {
    const std::string other = "/elsewhere/Other.scr";
    // Adds then removes the same path on each layout.
    const ListEdit added = AddHackEntry(c.text, HackEntry("X", other + " --root"), other, "");
    ASSERT_TRUE(added.ok());
    const ListEdit removed = RemoveHackEntries(added.text, other);
    ASSERT_TRUE(removed.ok());
    // The hacks always come back; the bytes only for the settings tool's layouts.
    EXPECT_EQ(Show(Hacks(removed.text)), Show(Hacks(c.text))) << removed.text;
    if (c.same_bytes) EXPECT_EQ(removed.text, c.text);
  }
}

TEST(ProgramList, RefusesWhatItCannotEditSafely) {
  // The explicit length of 14 keeps the NUL byte inside the string; a text holding a NUL is
  // refused.
  const ListEdit nul = AddHackEntry(std::string("programs: a\n\0\n", 14), "b", "/b", "");
  EXPECT_FALSE(nul.ok());
  // An entry with a newline inside it is refused.
  const ListEdit control = AddHackEntry("programs: a\n", "\"T\"  /x\ny --root", "/x", "");
  EXPECT_FALSE(control.ok());
}

}  // namespace
}  // namespace saverpack
