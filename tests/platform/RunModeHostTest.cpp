/*
 * Checks how ParseRunModeArguments turns a command line into a RunModeRequest holding a mode and
 * an optional target window, and how IsPresentationName judges a file name. For hack mode it also
 * takes the locker's window value. Each table case is parsed on its own and compared field by
 * field, and the joined arguments are printed when a case fails. The hack table fixes the
 * precedence: a hack switch or a usable locker window puts the parser in hack mode, whatever the
 * first argument's letter says.
 */
#include <gtest/gtest.h>

#include "platform/RunModeHost.h"

namespace platform {
namespace {

// One row of the convention table: the arguments, the mode expected, and the window id expected,
// where nullopt means none.
struct RunModeCase {
  QStringList args;
  RunMode mode;
  std::optional<uint64_t> window;
};

// The second character, in either case, picks the mode: s for saver, p for preview, a for password
// change. Any other letter, a lone slash or no argument gives the configuration box. A window id
// counts only as a separate decimal second argument, so /p:1234 and /P abc get none.
TEST(RunModeArguments, SecondCharacterOfFirstArgumentDecides) {
  const RunModeCase cases[] = {
      {{}, RunMode::kConfigBox, std::nullopt},
      {{"/c"}, RunMode::kConfigBox, std::nullopt},
      {{"/c:1234"}, RunMode::kConfigBox, std::nullopt},
      {{"-C"}, RunMode::kConfigBox, std::nullopt},
      {{"/x"}, RunMode::kConfigBox, std::nullopt},
      {{"/"}, RunMode::kConfigBox, std::nullopt},
      {{"/s"}, RunMode::kSaver, std::nullopt},
      {{"-s"}, RunMode::kSaver, std::nullopt},
      {{"/S"}, RunMode::kSaver, std::nullopt},
      {{"/p", "1234"}, RunMode::kPreview, 1234},
      {{"/p:1234"}, RunMode::kPreview, std::nullopt},
      {{"/P", "abc"}, RunMode::kPreview, std::nullopt},
      {{"/a", "77"}, RunMode::kPasswordChange, 77},
      {{"s"}, RunMode::kConfigBox, std::nullopt},  // the letter must be the second character
  };
  for (const RunModeCase& c : cases) {
    const RunModeRequest r = ParseRunModeArguments(c.args);
    EXPECT_EQ(r.mode, c.mode) << c.args.join(' ').toStdString();
    EXPECT_EQ(r.target_window, c.window) << c.args.join(' ').toStdString();
  }
}

// A hack case also passes the locker's window value as the second parameter; an empty QString
// means the variable gives nothing.
struct HackCase {
  QStringList args;
  QString locker_window;  // XSCREENSAVER_WINDOW
  RunMode mode;
  std::optional<uint64_t> window;
};

// The locker value is read as hex with 0x or as decimal, and 0x1c00007 and 29360135 are the same
// number. An explicit --window-id outranks it, with one or two dashes and its value separate or
// after an equals sign. An id that doesn't parse, is missing or is zero leaves hack mode on with
// no window.
TEST(RunModeArguments, HackSwitchesAndTheLockersWindow) {
  const HackCase cases[] = {
      {{"--root"}, {}, RunMode::kHack, std::nullopt},
      {{"-root"}, {}, RunMode::kHack, std::nullopt},
      {{"--root"}, "0x1c00007", RunMode::kHack, 0x1c00007},
      {{}, "29360135", RunMode::kHack, 29360135},
      {{"--window-id", "0x2A"}, {}, RunMode::kHack, 42},
      {{"-window-id", "42"}, {}, RunMode::kHack, 42},
      {{"--window-id=0x2a"}, {}, RunMode::kHack, 42},
      // An explicit id wins over the environment's.
      {{"-window-id", "7"}, "0x2a", RunMode::kHack, 7},
      // What a locker adds around them is ignored, -visual with its value.
      {{"-install", "-visual", "s", "--fps", "-root"}, {}, RunMode::kHack, std::nullopt},
      {{"--fps", "--root", "-visual", "default"}, {}, RunMode::kHack, std::nullopt},
      // Unusable ids: hack mode without a window (the whole screen).
      {{"--window-id", "window"}, {}, RunMode::kHack, std::nullopt},
      {{"--window-id"}, {}, RunMode::kHack, std::nullopt},
      {{"--window-id", "0"}, {}, RunMode::kHack, std::nullopt},
      {{"--root"}, "junk", RunMode::kHack, std::nullopt},
      // Without any of them the convention holds, ignored options or not.
      {{"/s", "--fps"}, {}, RunMode::kSaver, std::nullopt},
      {{"-visual", "root"}, {}, RunMode::kConfigBox, std::nullopt},
      {{"/p", "0x10"}, {}, RunMode::kPreview, std::nullopt},
  };
  for (const HackCase& c : cases) {
    // Each failure names its case by the arguments and the locker value.
    const std::string name =
        c.args.join(' ').toStdString() + " env=" + c.locker_window.toStdString();
    const RunModeRequest r = ParseRunModeArguments(c.args, c.locker_window);
    EXPECT_EQ(r.mode, c.mode) << name;
    EXPECT_EQ(r.target_window, c.window) << name;
  }
}

// Only the last path component counts, and it must end in .exe in any letter case; .exe in a
// folder name, or without its dot, doesn't count.
TEST(RunModeArguments, PresentationByExtensionInAnyCase) {
  EXPECT_TRUE(IsPresentationName("/home/u/Show.EXE"));
  EXPECT_TRUE(IsPresentationName("/home/u/show.exe"));
  EXPECT_TRUE(IsPresentationName("show.ExE"));
  EXPECT_FALSE(IsPresentationName("/home/u/show.scr"));
  EXPECT_FALSE(IsPresentationName("/home/u/show.exe/slidesaver"));
  EXPECT_FALSE(IsPresentationName("/home/u/showexe"));
}

}  // namespace
}  // namespace platform
