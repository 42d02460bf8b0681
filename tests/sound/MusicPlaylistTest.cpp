#include "sound/MusicPlaylist.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "package/TempFiles.h"
#include "sound/FakeMediaControl.h"
#include "support/EnvGuard.h"
#include "support/StderrCapture.h"

namespace sound {
namespace {

namespace fs = std::filesystem;
using soundtest::FakeMediaControl;

// Random numbers from a script, with every draw's range kept.
struct ScriptedRandom {
  std::deque<int> values;
  std::vector<int> ranges;
  int operator()(int n) {
    ranges.push_back(n);
    if (values.empty()) return 0;
    const int v = values.front();
    values.pop_front();
    return v % n;
  }
};

class MusicPlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    env_.Set("XDG_RUNTIME_DIR", dir_.path().toStdString());
    env_.Set("TMPDIR", dir_.path().toStdString());
  }

  // Built-in melodies with distinct extensions, so each has its own temporary file.
  void UseMelodies(int count) {
    melodies_.clear();
    for (int i = 0; i < count; ++i) {
      package::MelodyRecord m;
      m.DataOffset = 1000 * i;
      m.FileExt = ".m" + std::to_string(i);
      melodies_.push_back(m);
    }
  }

  void Prepare(const MusicSettings& settings, std::vector<std::string> custom = {}) {
    music_.Prepare(settings, &melodies_, std::move(custom),
                   [this](int index, const std::string& dest) {
                     extracted_.push_back(index);
                     std::ofstream(dest) << "melody " << index;
                     return true;
                   });
  }

  std::string TempOf(int index) const { return MusicPlaylist::MelodyTempFile(melodies_[index]); }

  // The built-in melody each play was of, by its temporary file.
  std::vector<int> PlayedIndices() const {
    std::vector<int> out;
    for (const std::string& file : player_.played) {
      int found = -1;
      for (size_t i = 0; i < melodies_.size(); ++i)
        if (file == TempOf(static_cast<int>(i))) found = static_cast<int>(i);
      out.push_back(found);
    }
    return out;
  }

  // Ends `times` plays in a row, each only while something plays.
  void EndPlays(int times) {
    for (int i = 0; i < times && player_.Playing(); ++i) player_.End();
  }

  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
  FakeMediaControl player_;
  ScriptedRandom random_;
  MusicPlaylist music_{player_, [this](int n) { return random_(n); }};
  std::vector<package::MelodyRecord> melodies_;
  std::vector<int> extracted_;
};

struct InOrderCase {
  const char* name;
  int melodies;
  bool loop;
  int ends;                   // successful ends reported
  std::vector<int> expected;  // melodies played, in order
};
void PrintTo(const InOrderCase& c, std::ostream* os) { *os << c.name; }

class MusicInOrderTest : public MusicPlaylistTest,
                         public ::testing::WithParamInterface<InOrderCase> {};

TEST_P(MusicInOrderTest, PlaysTheListInOrder) {
  const InOrderCase& c = GetParam();
  UseMelodies(c.melodies);
  Prepare({.Loop = c.loop});
  music_.Start();
  EndPlays(c.ends);
  EXPECT_EQ(PlayedIndices(), c.expected);
  EXPECT_EQ(extracted_, c.expected) << "each start extracts its melody anew";
  EXPECT_TRUE(random_.ranges.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicInOrderTest,
                         ::testing::Values(InOrderCase{"OneMelodyLoops", 1, true, 3, {0, 0, 0, 0}},
                                           InOrderCase{"OneMelodyOnce", 1, false, 3, {0}},
                                           InOrderCase{"ThreeOnce", 3, false, 5, {0, 1, 2}},
                                           InOrderCase{"ThreeLooped", 3, true, 4, {0, 1, 2, 0, 1}},
                                           InOrderCase{"NoMelodies", 0, true, 2, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A melody's temporary file lives from its start to its end.
TEST_F(MusicPlaylistTest, MelodyFileIsDeletedWhenItEnds) {
  UseMelodies(2);
  Prepare({});
  music_.Start();
  EXPECT_TRUE(fs::exists(TempOf(0)));
  player_.End();
  EXPECT_FALSE(fs::exists(TempOf(0)));
  EXPECT_TRUE(fs::exists(TempOf(1)));
  player_.End();
  EXPECT_FALSE(fs::exists(TempOf(1)));
  EXPECT_EQ(music_.CurrentMelody(), 2) << "past the end without Loop";
}

TEST_F(MusicPlaylistTest, ShuffleWithoutLoopPlaysEachOnceThenStops) {
  UseMelodies(3);
  random_.values = {2, 0, 1};  // swaps (0,2), (1,0), (2,1): order [1, 0, 2]
  Prepare({.ShuffleMelody = true});
  music_.Start();
  EndPlays(10);
  EXPECT_EQ(PlayedIndices(), (std::vector<int>{2, 0, 1})) << "taken from the order's end";
  EXPECT_EQ(random_.ranges, (std::vector<int>{3, 3, 3}));
  EXPECT_TRUE(music_.ShuffleExhausted());
  // A further end notification changes nothing.
  const size_t plays = player_.played.size();
  player_.End();
  EXPECT_EQ(player_.played.size(), plays);
  EXPECT_EQ(random_.ranges.size(), 3u);
  EXPECT_EQ(music_.CurrentMelody(), -1);
}

TEST_F(MusicPlaylistTest, ShuffleWithLoopDrawsANewOrderEveryRound) {
  UseMelodies(3);
  random_.values = {0, 1, 2, /* second round */ 2, 0, 1};
  Prepare({.Loop = true, .ShuffleMelody = true});
  music_.Start();
  EndPlays(5);
  const std::vector<int> played = PlayedIndices();
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(std::vector<int>(played.begin(), played.begin() + 3), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(std::vector<int>(played.begin() + 3, played.end()), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(random_.ranges.size(), 6u) << "three draws per round, at the start of each round";
  EXPECT_FALSE(music_.ShuffleExhausted());
}

// With a real generator every round is a permutation, whatever the draws.
TEST_F(MusicPlaylistTest, ShuffleRoundsNeverRepeatAnEntry) {
  UseMelodies(4);
  std::srand(7);
  MusicPlaylist music(player_, [](int n) { return std::rand() % n; });
  music.Prepare({.Loop = true, .ShuffleMelody = true}, &melodies_, {},
                [](int, const std::string& dest) { return bool(std::ofstream(dest) << "x"); });
  music.Start();
  EndPlays(4 * 25 - 1);
  const std::vector<int> played = PlayedIndices();
  ASSERT_EQ(played.size(), 100u);
  for (size_t round = 0; round < 25; ++round) {
    std::set<int> seen(played.begin() + 4 * round, played.begin() + 4 * round + 4);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3})) << "round " << round;
  }
}

TEST_F(MusicPlaylistTest, PlayOneRandomKeepsOneEntry) {
  // One melody: nothing is drawn.
  UseMelodies(1);
  Prepare({.PlayOneRandom = true});
  music_.Start();
  EXPECT_TRUE(random_.ranges.empty());
  EXPECT_EQ(PlayedIndices(), std::vector<int>{0});

  // Three built-in melodies: record 0 becomes the drawn one, and only it plays.
  UseMelodies(3);
  random_.values = {2};
  Prepare({.Loop = true, .PlayOneRandom = true});
  EXPECT_EQ(random_.ranges, std::vector<int>{3});
  EXPECT_EQ(music_.MelodyCount(), 1);
  EXPECT_EQ(melodies_[0].FileExt, ".m2");
  EXPECT_EQ(melodies_[0].DataOffset, 2000);
}

TEST_F(MusicPlaylistTest, PlayOneRandomWithTheUsersList) {
  const std::string a = (dir_.path() + "/a.wav").toStdString();
  const std::string b = (dir_.path() + "/b.wav").toStdString();
  const std::string c = (dir_.path() + "/c.wav").toStdString();
  for (const auto& f : {a, b, c}) std::ofstream(f) << "x";
  random_.values = {1};
  Prepare({.Loop = true, .PlayOneRandom = true, .UseCustomPlaylist = true}, {a, b, c});
  music_.Start();
  EndPlays(2);
  EXPECT_EQ(player_.played, (std::vector<std::string>{b, b, b}));
  EXPECT_TRUE(extracted_.empty());
}

TEST_F(MusicPlaylistTest, UsersListPlaysDuplicatesAndStopsAtAMissingEntry) {
  const std::string a = (dir_.path() + "/a.wav").toStdString();
  std::ofstream(a) << "x";
  const std::string missing = (dir_.path() + "/gone.wav").toStdString();
  Prepare({.Loop = true, .UseCustomPlaylist = true}, {a, a, missing, a});
  music_.Start();
  EndPlays(10);
  EXPECT_EQ(player_.played, (std::vector<std::string>{a, a})) << "the missing entry ends it";
  music_.Stop();
  EXPECT_TRUE(fs::exists(a)) << "the user's own files are never deleted";

  // An empty entry starts nothing either.
  FakeMediaControl other;
  MusicPlaylist music(other, [](int) { return 0; });
  music.Prepare({.UseCustomPlaylist = true}, &melodies_, {"", a}, nullptr);
  music.Start();
  EXPECT_TRUE(other.played.empty());
}

TEST_F(MusicPlaylistTest, MuteStartsNothing) {
  UseMelodies(2);
  Prepare({.Mute = true, .ShuffleMelody = true});
  music_.Start();
  EXPECT_TRUE(player_.played.empty());
  EXPECT_TRUE(extracted_.empty());
  EXPECT_TRUE(random_.ranges.empty());
}

// Only a successful end moves on: a melody that fails ends the music for the run.
TEST_F(MusicPlaylistTest, FailedMelodyEndsTheMusic) {
  UseMelodies(3);
  Prepare({.Loop = true});
  music_.Start();
  player_.End(NotifyCode::kFailure);
  player_.End(NotifyCode::kAborted);
  EXPECT_EQ(PlayedIndices(), std::vector<int>{0});

  // A melody that cannot be extracted never plays and nothing follows it.
  FakeMediaControl other;
  MusicPlaylist music(other, [](int) { return 0; });
  music.Prepare({.Loop = true}, &melodies_, {}, [](int, const std::string&) { return false; });
  package::DeleteTempFile(TempOf(0));
  music.Start();
  EXPECT_TRUE(other.played.empty());
}

// Each melody left out says so in one line on standard error, naming it and the reason; an
// older file at the melody's name is never played in place of one that failed to extract.
TEST_F(MusicPlaylistTest, EverySkippedMelodySaysSoOnStandardError) {
  UseMelodies(2);
  {
    testsupport::StderrCapture err;
    Prepare({});
    music_.Start();
    player_.End(NotifyCode::kFailure);
    EXPECT_EQ(err.Text(), "slidesaver: melody 1 (.m0): not played\n");
  }
  {
    // Extracted, but the player cannot open it.
    testsupport::StderrCapture err;
    FakeMediaControl other;
    MusicPlaylist music(other, [](int) { return 0; });
    music.Prepare({}, &melodies_, {}, [](int, const std::string&) { return true; });
    package::DeleteTempFile(TempOf(0));
    music.Start();
    EXPECT_TRUE(other.played.empty());
    EXPECT_EQ(err.Text(), "slidesaver: melody 1 (.m0): not played\n");
  }
  {
    // Not extracted: the extractor reports it; the file a former run left is not played.
    testsupport::StderrCapture err;
    std::ofstream(TempOf(0)) << "an older melody";
    FakeMediaControl other;
    MusicPlaylist music(other, [](int) { return 0; });
    music.Prepare({}, &melodies_, {}, [](int, const std::string&) { return false; });
    music.Start();
    EXPECT_TRUE(other.played.empty());
    EXPECT_EQ(err.Text(), "");
  }
  {
    testsupport::StderrCapture err;
    const std::string missing = (dir_.path() + "/gone.wav").toStdString();
    FakeMediaControl other;
    MusicPlaylist music(other, [](int) { return 0; });
    music.Prepare({.UseCustomPlaylist = true}, &melodies_, {missing}, nullptr);
    music.Start();
    EXPECT_EQ(err.Text(),
              "slidesaver: melody 1 (" + missing + "): not played: the file is missing\n");
  }
}

TEST_F(MusicPlaylistTest, StopSilencesAndDeletesTheMelodyFile) {
  UseMelodies(2);
  Prepare({.Loop = true});
  music_.Start();
  ASSERT_TRUE(fs::exists(TempOf(0)));
  music_.Stop();
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.HasNotify()) << "no notification may start another melody";
  EXPECT_FALSE(fs::exists(TempOf(0)));

  // At close, the current melody's file goes even when the player no longer names it.
  std::ofstream(TempOf(0)) << "left";
  music_.DeleteCurrentMelodyFile();
  EXPECT_FALSE(fs::exists(TempOf(0)));
}

}  // namespace
}  // namespace sound
