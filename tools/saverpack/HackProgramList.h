#pragma once

/* The program list of a screen locker's user settings file (~/.xscreensaver): a resource
   file whose "programs" value spans lines joined by a trailing backslash, one hack per
   line, each line's entry ending with a literal "\n":

     programs:                     \
                 maze --root        \n\
     - GL:       superquadrics --root \n\
                 "My show" /home/u/show.scr --root \n

   Everything here works on the file's text, so that the rest of the file is kept byte for
   byte. */

#include <string>

namespace saverpack {

// `"TITLE"  COMMAND`, with the title reduced to what fits between the quotes.
std::string HackEntry(const std::string& title, const std::string& command);

// `path` as one shell word: unchanged when it holds only safe characters, else quoted.
std::string ShellWord(const std::string& path);

// The file text with `entry` in its program list. A line already naming `hack_path` is
// replaced in place (a leading "-" that disables it is kept); otherwise the entry goes at
// the end of the list, so the indexes of the existing entries (the "selected" setting)
// still point where they did. A text without a program list gets `default_list` (the
// system's list, a "programs:" resource, may be empty) appended first, so the user keeps
// the hacks they had.
std::string AddHackEntry(const std::string& file_text, const std::string& entry,
                         const std::string& hack_path, const std::string& default_list);

// The "*programs:" resource of the system's defaults file text, without the leading "*",
// ending with a newline; empty when the text has none.
std::string ProgramListResource(const std::string& defaults_text);

}  // namespace saverpack
