/*
 * Checks ParseRunModeArguments on the convention table alone. The second character of the first
 * argument, in either case, selects the configuration box, saver, preview or password change mode.
 * A window id is read only from a separate decimal second argument. IsPresentationName must match
 * .exe in any case, and only on the last path component.
 */
#include <gtest/gtest.h>

#include "platform/RunModeHost.h"

namespace platform {
namespace {

// A case holds the arguments, the expected mode and the expected window id, or nullopt for none.
struct RunModeCase {
  QStringList args;
  RunMode mode;
  std::optional<uint64_t> window;
};

// /p:1234 and /P abc give preview with no window, and a bare s gives the configuration box because
// no letter sits second.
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

// A name with .exe inside a folder, or without the dot, is not a presentation.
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
