// saverpack: builds, inspects and unpacks saver packages.

#include <cstring>
#include <iostream>

#include "SlidesaverVersion.h"
#include "saverpack/Commands.h"
#include "saverpack/RenderEffect.h"

namespace {

// One table row: main matches name exactly against argv[1], and usage and summary are printed by
// Usage and by each command's --help.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);  // gets the whole command line; argv[1] is the name
  const char* usage;
  const char* summary;
};

// One row per command.
const Command kCommands[] = {
    {"build", saverpack::RunBuild, "build MANIFEST -o OUTPUT [--runtime PATH]",
     "Builds the saver OUTPUT (NAME.scr, or NAME.exe for a presentation) from a JSON manifest\n"
     "and the media files it names, on the run-time PATH or the one installed beside saverpack."},
    {"info", saverpack::RunInfo, "info FILE [--json]",
     "Prints a saver's settings, texts and tables; --json prints them as a manifest."},
    {"extract", saverpack::RunExtract, "extract FILE -o DIR",
     "Writes every embedded file of FILE and a manifest that builds the same package into DIR."},
    {"rebase", saverpack::RunRebase, "rebase FILE -o OUTPUT [--runtime PATH]",
     "Puts the package of any saver FILE (also one built for Windows) on this run-time."},
    {"new", saverpack::RunNew,
     "new DIR -o OUTPUT [--music DIR] [--title TEXT] [--seconds N] [--runtime PATH]",
     "Builds a saver from the pictures in DIR (and the music in --music DIR), in name order,\n"
     "each shown N seconds (default 5), under the title TEXT (default: DIR's name)."},
    {"install-hack", saverpack::RunInstallHack, "install-hack FILE.scr",
     "Makes FILE.scr one of xscreensaver's hacks for you: copies it to\n"
     "${XDG_DATA_HOME:-~/.local/share}/slidesaver/hacks/ and adds it to ~/.xscreensaver."},
    {"uninstall-hack", saverpack::RunUninstallHack, "uninstall-hack FILE.scr",
     "Undoes install-hack: takes FILE.scr's entry out of ~/.xscreensaver and deletes its copy."},
    {"install-idle", saverpack::RunInstallIdle, "install-idle FILE.scr [--after MINUTES] | --off",
     "Makes FILE.scr the screen saver that slidesaver-idle starts after MINUTES (default 10)\n"
     "without input, on desktops without xscreensaver; --off stops it."},
    {"render-effect", saverpack::RunRenderEffect,
     "render-effect --effect N --size WxH [--steps S] [--from IMAGE] [--to IMAGE] -o DIR",
     "Renders the steps of transition effect N (1 to 120) into numbered image files in DIR."},
    {"thumbnail", saverpack::RunThumbnail, "thumbnail FILE OUTPUT.png [--size N] [--screen WxH]",
     "Writes the first slide of the saver FILE, composed as the show does on a WxH screen\n"
     "(default 1280x720), scaled to fit N x N pixels (default 256), as a PNG picture."},
    {"export", saverpack::RunExport,
     "export FILE -o OUTPUT [--size WxH] [--fps N] [--loops N] [--from-settings] [--seed N] "
     "[--quality Q] [--skip-movies]",
     "Renders the show of FILE (N passes, default 1) into OUTPUT: .mp4 (H.264 + AAC), .webm\n"
     "(VP9 + Opus), .mkv (lossless FFV1 + FLAC) or DIR/ (PNG frames and audio.wav), at WxH\n"
     "(default 1920x1080) and N frames a second (default 30). The package's settings, or the\n"
     "user's stored ones with --from-settings; --seed repeats a random order; --quality 1 to\n"
     "100 (default 75); --skip-movies leaves Flash movies out (without the Flash player they\n"
     "are refused)."},
};

// The two flags are compared exactly, so "--help=x" or "-hv" are not taken as help.
bool IsHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

// Lists each command's usage in table order on the given stream and returns code, so a caller can
// return the call's value as its exit status; main uses stdout with 0 for help that was asked for,
// and stderr with kExitUsage for errors.
int Usage(std::ostream& out, int code) {
  out << "usage:\n";
  for (const Command& command : kCommands) out << "  saverpack " << command.usage << "\n";
  out << "  saverpack COMMAND --help\n"
      << "  saverpack --version\n"
      << "Exit status: 0 success, 1 failure, 2 wrong command line. See saverpack(1).\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // With no command given, usage goes to stderr and the exit status is kExitUsage.
  if (argc < 2) return Usage(std::cerr, saverpack::kExitUsage);
  // Global help and --version are recognised only in first position; after a command name they are
  // left to that command.
  if (IsHelp(argv[1])) return Usage(std::cout, 0);
  if (!std::strcmp(argv[1], "--version")) {
    std::cout << "saverpack " << kSlidesaverVersion << "\n";
    return 0;
  }
  // Linear search of kCommands with case-sensitive exact matching, so a prefix such as "inst"
  // matches nothing.
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name)) continue;
    // A help flag anywhere after the command name prints that command's usage and summary and
    // exits 0 without running it, even where an option value is expected, as in "new DIR --title
    // --help".
    for (int i = 2; i < argc; ++i) {
      if (!IsHelp(argv[i])) continue;
      std::cout << "usage: saverpack " << command.usage << "\n\n" << command.summary << "\n";
      return 0;
    }
    // The handler gets argc and argv unchanged, command name included.
    return command.run(argc, argv);
  }
  // Reached only when no row matched, and the full usage list follows on stderr.
  std::cerr << "saverpack: unknown command " << argv[1] << "\n";
  return Usage(std::cerr, saverpack::kExitUsage);
}
