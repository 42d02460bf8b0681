#include "platform/TempFolder.h"
#include "sound/EnterSound.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "package/TempFiles.h"
#include "sound/FakeMediaControl.h"
#include "support/EnvGuard.h"
#include "support/StderrCapture.h"
#include "support/UserDirsTest.h"

namespace sound {
namespace {

namespace fs = std::filesystem;

class EnterSoundTest : public testsupport::UserDirsTest {
 protected:
  soundtest::FakeMediaControl player_;
  EnterSound sound_{player_};
};

TEST_F(EnterSoundTest, EachSoundReplacesThePreviousAndItsFile) {
  auto writer = [](const char* text) {
    return [text](const std::string& dest) { return bool(std::ofstream(dest) << text); };
  };

  sound_.LoadEnterSound(".wav", writer("first"));
  const std::string wav =
      package::TempFilePath(platform::GetTempFolder(), package::kEnterSoundTag, ".wav");
  ASSERT_EQ(player_.played, std::vector<std::string>{wav});
  EXPECT_TRUE(fs::exists(wav));

  // The next sound closes the player and removes the previous file before extracting.
  sound_.LoadEnterSound(".mp3", writer("second"));
  const std::string mp3 =
      package::TempFilePath(platform::GetTempFolder(), package::kEnterSoundTag, ".mp3");
  EXPECT_FALSE(fs::exists(wav));
  EXPECT_EQ(player_.played, (std::vector<std::string>{wav, mp3}));
  EXPECT_EQ(player_.log[player_.log.size() - 3], "close");

  // A sound whose extraction failed is not played.
  sound_.LoadEnterSound(".ogg", [](const std::string&) { return false; });
  EXPECT_EQ(player_.played.size(), 2u);
  EXPECT_FALSE(fs::exists(mp3));

  sound_.LoadEnterSound(".wav", writer("third"));
  sound_.Stop();
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(fs::exists(wav)) << "the end of the run removes the last sound's file";
}

// A sound the player cannot open, or that fails while playing, says so in one line.
TEST_F(EnterSoundTest, ASoundLeftOutSaysSoOnStandardError) {
  testsupport::StderrCapture err;
  // Extracted as nothing at all: the player cannot open it.
  sound_.LoadEnterSound(
      ".wav", [](const std::string&) { return true; }, "enter sound 2 (.wav)");
  EXPECT_TRUE(player_.played.empty());
  sound_.LoadEnterSound(
      ".mp3", [](const std::string& dest) { return bool(std::ofstream(dest) << "x"); },
      "enter sound 3 (.mp3)");
  player_.End(NotifyCode::kFailure);
  player_.End(NotifyCode::kSuccessful);
  EXPECT_EQ(err.Text(),
            "slidesaver: enter sound 2 (.wav): not played\n"
            "slidesaver: enter sound 3 (.mp3): not played\n");
  sound_.Stop();
}

}  // namespace
}  // namespace sound
