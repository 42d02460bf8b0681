/*
 * Answers --help and --version straight from argv, before start-up makes a window or opens a
 * display or a package. AnswerInfoSwitches scans the arguments in order, writes the fixed usage
 * text or a one-line version to the stream it is given, and returns exit status 0. When neither
 * switch is there it returns nothing, and main goes on to the normal run.
 */
#include "app/main/InfoSwitches.h"

#include <cstring>

#include "SlidesaverVersion.h"

namespace app {
namespace {

// One literal written out whole with no formatting, so its column alignment and its final newline
// must be kept in the text itself.
constexpr const char* kHelp =
    "usage: NAME.scr [/s | /c | /p ID | /a]      a screen saver\n"
    "       NAME.scr --root | --window-id ID     a hack of xscreensaver\n"
    "       NAME.exe                             a presentation\n"
    "       slidesaver --package FILE [--presentation] [/s | /c | /p ID]\n"
    "       slidesaver --help | --version\n"
    "\n"
    "Plays the saver package at the end of its own file (or of FILE).\n"
    "\n"
    "  /s               full screen; mouse, buttons or keys end it as the saver's settings say\n"
    "  /c               the configuration box (also with no argument or any other)\n"
    "  /p ID            preview inside the X11 window ID\n"
    "  /a               password change: does nothing here, the screen locker owns passwords\n"
    "  --root, -root    a hack of xscreensaver, in $XSCREENSAVER_WINDOW or on the whole screen\n"
    "  --window-id ID   a hack inside the X11 window ID (also -window-id)\n"
    "  --package FILE   play the package at the end of FILE (also a saver built for Windows;\n"
    "                   nothing of it is run)\n"
    "  --presentation   run as a presentation, as a name ending in .exe does\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Keys: in a presentation the arrow keys, Page Up/Down, Space and Backspace step, P pauses\n"
    "and only Esc ends it. Where a key ends the saver, F1 ends it and opens the saver's F1\n"
    "link instead of its exit link, and F2 makes the slide on screen the desktop's wallpaper\n"
    "(when the saver allows it) and goes on.\n"
    "\n"
    "Environment: XSCREENSAVER_WINDOW, XDG_CONFIG_HOME (settings), XDG_DATA_HOME (wallpaper\n"
    "file), XDG_RUNTIME_DIR and TMPDIR (temporary files), SLIDESAVER_FLASHPLAYER_DIR (the\n"
    "Flash helper's folder), SLIDESAVER_TRACE (a file for the start-up and shutdown steps).\n"
    "\n"
    "Exit status: 0 normal end or signal, 1 damaged or missing package, 2 wrong command line,\n"
    "3 the package needs a Flash player and none is installed. See slidesaver(1).\n";

}  // namespace

std::optional<int> AnswerInfoSwitches(int argc, const char* const* argv, std::ostream& out) {
  // Starts at 1 to skip the program name. The first of the two switches in argument order decides,
  // so "a --version --help" prints only the version. Matching is exact and case-sensitive: "-help"
  // or "--Help" is left to the normal run.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      out << kHelp;
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      // A single line such as "slidesaver " followed by kSlidesaverVersion and a newline.
      out << "slidesaver " << kSlidesaverVersion << "\n";
      return 0;
    }
  }
  // Neither switch is present; the caller starts the program as usual.
  return std::nullopt;
}

}  // namespace app
