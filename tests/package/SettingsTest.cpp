/*
 * Tests the settings layer for one saver. DefaultSettings builds SaverSettings from a package's
 * trailer and effect list, ReadSettings lays values from a registry store file over them,
 * WriteSettings writes the whole table back, and ApplySettings copies the effective values into
 * package data. Each fixture test points XDG_CONFIG_HOME and the store into a scratch folder and
 * starts from the sample trailer. Other tests cover effect-code strings, stretch codes, and the
 * custom playlist kept under its own key.
 */
#include "package/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "package/EffectSelection.h"
#include "package/StretchCode.h"
#include "package/UserPlaylist.h"
#include "platform/Registry.h"
#include "support/EnvGuard.h"
#include "support/Ok.h"

namespace {

using package::SaverSettings;
using platform::RegistryKey;
using testsupport::EnvGuard;
using testsupport::Ok;
using testsupport::ScratchDir;

// Also names the settings key; the damaged-file cases spell that key's path out by hand, so they
// must change along with it.
constexpr std::string_view kTitle = "Sunset Saver";

// A trailer whose sixteen defaults all differ from the zero values of SaverSettings and
// from each other's neighbours, so a field read from the wrong place shows.
package::PackageTrailer SampleTrailer() {
  package::PackageTrailer t;
  t.Seconds = 7;
  t.Stretch = 4;
  t.DisplayOrder = 2;
  t.DesktopStart = true;
  t.Loop = false;
  t.Mute = true;
  t.ShuffleMelody = false;
  t.EffectSpeed = 9;
  t.PlayOneRandom = true;
  t.ExitMouseMove = false;
  t.ExitMouseButton = true;
  t.ExitKeyboard = false;
  t.ExitESC = true;
  t.DisableTwoMonitors = false;
  return t;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("XDG_CONFIG_HOME", dir_.path());
    strings_.Title = kTitle;
    // Given out of order; DefaultSettings keeps it byte for byte.
    strings_.EffectList = "\x03\x02";
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; a failed open is
  // still reported, and an unopened key is returned.
  RegistryKey UserKey(const std::string& path) {
    RegistryKey key;
    EXPECT_TRUE(Ok(key.OpenFile(store_.Location(), false, path, true)));
    return key;
  }

  SaverSettings Defaults() const { return package::DefaultSettings(trailer_, strings_); }

  // Declared before store_, whose path is built from it: members are built in declaration order.
  ScratchDir dir_;
  // The settings live in the store they are given, a file apart from the user's hive (which
  // points into the scratch folder too, so that nothing can reach the real one): a value
  // read from or written to the hive instead shows.
  platform::RegistryStore store_{dir_ / "store/registry", false};
  EnvGuard env_;
  package::PackageTrailer trailer_ = SampleTrailer();
  package::TSCVarSizeInfo strings_;
};

// Sixteen values: the fourteen trailer fields SampleTrailer sets, the package's effect list, and
// UseCustomPlaylist, which no package field holds and so starts false.
TEST_F(SettingsTest, DefaultsComeFromTheTrailerAndTheEffectList) {
  const SaverSettings s = Defaults();
  EXPECT_EQ(s.Seconds, 7);
  EXPECT_EQ(s.Stretch, 4);
  EXPECT_EQ(s.DisplayOrder, 2);
  EXPECT_TRUE(s.DesktopStart);
  EXPECT_FALSE(s.Loop);
  EXPECT_TRUE(s.Mute);
  EXPECT_FALSE(s.ShuffleMelody);
  EXPECT_EQ(s.EffectList, "\x03\x02");
  EXPECT_EQ(s.EffectSpeed, 9);
  EXPECT_TRUE(s.PlayOneRandom);
  EXPECT_FALSE(s.ExitMouseMove);
  EXPECT_TRUE(s.ExitMouseButton);
  EXPECT_FALSE(s.ExitKeyboard);
  EXPECT_TRUE(s.ExitESC);
  EXPECT_FALSE(s.UseCustomPlaylist);
  EXPECT_FALSE(s.DisableTwoMonitors);
}

// Reading a key that is not there succeeds, changes nothing and does not create the store file.
TEST_F(SettingsTest, MissingKeyKeepsDefaultsAndWritesNothing) {
  SaverSettings s = Defaults();
  const base::Status status = package::ReadSettings(store_, kTitle, &s);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(s, Defaults());
  EXPECT_FALSE(std::filesystem::exists(store_.Location()));
}

TEST_F(SettingsTest, StoredValuesOverrideOnlyWhatTheyName) {
  {
    // Values written straight to the key at SettingsKeyPath; each one replaces only its own field.
    RegistryKey key = UserKey(package::SettingsKeyPath(kTitle));
    ASSERT_TRUE(Ok(key.WriteDword("Seconds", 30)));
    ASSERT_TRUE(Ok(key.WriteDword("Stretch", 3)));
    ASSERT_TRUE(Ok(key.WriteDword("Loop", 2)));  // any non-zero number is true
    ASSERT_TRUE(Ok(key.WriteDword("Mute", 0)));
    ASSERT_TRUE(Ok(key.WriteString("Effect", std::string("\x01\x05\x78"))));
    ASSERT_TRUE(Ok(key.WriteDword("EffectSpeed", 0xFFFFFFFFu)));  // used as it is
    ASSERT_TRUE(Ok(key.WriteDword("UseCustomPlaylist", 1)));
    ASSERT_TRUE(Ok(key.WriteDword("DisableTwoMonitors", 1)));
    // A name outside the table is ignored.
    ASSERT_TRUE(Ok(key.WriteString("Unrelated", "ignored")));
  }
  SaverSettings s = Defaults();
  const base::Status status = package::ReadSettings(store_, kTitle, &s);
  ASSERT_TRUE(status.ok()) << status.error();

  SaverSettings expected = Defaults();
  expected.Seconds = 30;
  expected.Stretch = 3;
  expected.Loop = true;
  expected.Mute = false;
  expected.EffectList = "\x01\x05\x78";
  // 0xFFFFFFFF read as a signed 32-bit number is -1.
  expected.EffectSpeed = -1;
  expected.UseCustomPlaylist = true;
  expected.DisableTwoMonitors = true;
  EXPECT_EQ(s, expected);
}

// A failed read names what went wrong and, where the settings file is at fault, the file.
TEST_F(SettingsTest, ReadFailuresLeaveTheSettingsAloneAndSayWhy) {
  const std::string file = store_.Location();
  struct Case {
    const char* name;
    std::function<void(RegistryKey&)> store;
    std::vector<std::string> said;
  };
  // Each failure message must contain every part listed in said, such as the store file, the
  // value's name in quotes, and what was found. Effect codes 0 and 121 are refused even though
  // they are strings of the right type.
  const Case cases[] = {
      {"number stored as text",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteString("Seconds", "10"))); },
       {file, "\"Seconds\"", "a string, not a number"}},
      {"boolean stored as text",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteString("Loop", "1"))); },
       {file, "\"Loop\"", "a string, not a number"}},
      {"effects stored as a number",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteDword("Effect", 1))); },
       {file, "\"Effect\"", "a number, not a string"}},
      {"playlist flag stored as text",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteString("UseCustomPlaylist", ""))); },
       {file, "\"UseCustomPlaylist\""}},
      {"effect code 0",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteString("Effect", std::string(1, '\0')))); },
       {"effect"}},
      {"effect code 121",
       [](RegistryKey& k) { EXPECT_TRUE(Ok(k.WriteString("Effect", "\x01\x79"))); },
       {"effect"}},
      // Unreadable even for root: the file's name is taken by a folder.
      {"settings file unreadable",
       [&](RegistryKey&) {
         // A folder at the file's name makes opening it fail with the system's "Is a directory"
         // message, whatever the user's rights.
         std::filesystem::remove(file);
         std::filesystem::create_directories(file);
       },
       {file, "Is a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store for each case, so no case's bad value stays behind for the next.
    std::filesystem::remove_all(dir_ / "store");
    RegistryKey key = UserKey(package::SettingsKeyPath(kTitle));
    EXPECT_TRUE(Ok(key.WriteDword("Seconds", 44)));  // a good value before the bad one
    c.store(key);
    SaverSettings s = Defaults();
    const base::Status status = package::ReadSettings(store_, kTitle, &s);
    EXPECT_FALSE(status.ok());
    for (const std::string& part : c.said)
      EXPECT_NE(status.error().find(part), std::string::npos) << status.error();
    // Seconds is back at its default, not the 44 read before the bad value: a failed read leaves
    // every field as it was.
    EXPECT_EQ(s, Defaults());
  }
}

// The configuration box reads over values of the wrong type: they keep the package's value
// and are named, so the box can open and write the right type back.
TEST_F(SettingsTest, WrongTypesCanBeListedInsteadOfFailing) {
  RegistryKey key = UserKey(package::SettingsKeyPath(kTitle));
  EXPECT_TRUE(Ok(key.WriteString("Seconds", "10")));
  EXPECT_TRUE(Ok(key.WriteDword("Stretch", 1)));
  EXPECT_TRUE(Ok(key.WriteDword("Effect", 5)));
  EXPECT_TRUE(Ok(key.WriteString("ExitESC", "0")));
  SaverSettings s = Defaults();
  std::vector<std::string> wrong;
  const base::Status status = package::ReadSettings(store_, kTitle, &s, &wrong);
  ASSERT_TRUE(status.ok()) << status.error();
  // The right-typed Stretch is read as usual; the three others keep their defaults and are only
  // named.
  EXPECT_EQ(wrong, (std::vector<std::string>{"Seconds", "Effect", "ExitESC"}));
  SaverSettings want = Defaults();
  want.Stretch = 1;
  EXPECT_EQ(s, want);

  // Writing them all back mends the types: a plain read then succeeds.
  ASSERT_TRUE(package::WriteSettings(store_, kTitle, s).ok());
  SaverSettings again = Defaults();
  ASSERT_TRUE(package::ReadSettings(store_, kTitle, &again).ok());
  EXPECT_EQ(again, want);
}

TEST_F(SettingsTest, PackageEffectListNamingNoEffectFails) {
  // Code 200 lies past the effect list, so the read fails on the package's own value with no key
  // stored at all.
  strings_.EffectList = "\x01\xC8";  // 200
  SaverSettings s = Defaults();
  EXPECT_FALSE(package::ReadSettings(store_, kTitle, &s).ok());
}

// A damaged file is set aside and what still parses is read; a well-formed value of the
// wrong type still fails the read.
TEST_F(SettingsTest, DamagedRegistryKeepsWhatParsesAndWrongTypesStillFail) {
  struct Case {
    const char* text;
    bool ok;
    int32_t seconds;
  };
  // Junk alone reads as no key; junk before a good section still gives 42; a value typed as a
  // string fails just as in the earlier case. The bracketed path must match SettingsKeyPath for
  // the title.
  const Case cases[] = {
      {"not a registry\n", true, Defaults().Seconds},
      {"not a registry\n[Software\\Velmora\\Sunset Saver]\nSeconds=dword:42\n", true, 42},
      {"not a registry\n[Software\\Velmora\\Sunset Saver]\nSeconds=string:42\n", false,
       Defaults().Seconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(dir_ / "store");
    std::filesystem::create_directories(dir_ / "store");
    // Written as raw text, bypassing RegistryKey, so the store has to parse whatever it finds.
    std::ofstream(store_.Location()) << c.text;
    SaverSettings s = Defaults();
    EXPECT_EQ(package::ReadSettings(store_, kTitle, &s).ok(), c.ok);
    EXPECT_EQ(s.Seconds, c.seconds);
  }
}

TEST_F(SettingsTest, WriteStoresAllSixteenInTableOrderAndReadsBack) {
  SaverSettings chosen = Defaults();
  chosen.Seconds = 12;
  // CombineStretch(0, 1) drops the position, so Stretch is stored as 0.
  chosen.Stretch = package::CombineStretch(0, 1);
  chosen.EffectList = "\x78\x01";
  chosen.UseCustomPlaylist = true;
  chosen.ExitESC = false;
  const base::Status status = package::WriteSettings(store_, kTitle, chosen);
  ASSERT_TRUE(status.ok()) << status.error();

  RegistryKey key;
  // Opened by the path spelled out, without the settings helpers, so the names and types checked
  // are what really lies in the file.
  ASSERT_TRUE(Ok(key.OpenFile(store_.Location(), false, "Software\\Velmora\\Sunset Saver", false)));
  ASSERT_TRUE(key.is_open());
  std::vector<std::string> expected_names;
  for (const package::SettingEntry& entry : package::kSettingsTable)
    expected_names.emplace_back(entry.name);
  // The names come back in kSettingsTable's order.
  EXPECT_EQ(key.ValueNames(), expected_names);
  const base::Result<uint32_t> stretch = key.ReadDword("Stretch");
  ASSERT_TRUE(Ok(stretch));
  EXPECT_EQ(stretch.value(), 0u);
  const base::Result<uint32_t> flag = key.ReadDword("UseCustomPlaylist");
  ASSERT_TRUE(Ok(flag));
  EXPECT_EQ(flag.value(), 1u);

  // Read over other defaults: every value comes back from the registry.
  trailer_ = package::PackageTrailer();
  strings_.EffectList.clear();
  SaverSettings read = Defaults();
  ASSERT_TRUE(package::ReadSettings(store_, kTitle, &read).ok());
  EXPECT_EQ(read, chosen);
}

TEST_F(SettingsTest, ApplyPutsEffectiveValuesIntoThePackageData) {
  SaverSettings s = Defaults();
  s.Seconds = 3;
  s.ExitKeyboard = true;
  s.EffectList = "\x0A";
  s.UseCustomPlaylist = true;
  package::PackageTrailer trailer = trailer_;
  package::TSCVarSizeInfo strings = strings_;
  package::ApplySettings(s, &trailer, &strings);
  EXPECT_EQ(trailer.Seconds, 3);
  EXPECT_TRUE(trailer.ExitKeyboard);
  EXPECT_EQ(strings.EffectList, "\x0A");
  EXPECT_EQ(strings.Title, kTitle);  // untouched
  // UseCustomPlaylist has no package field, so defaults rebuilt from the applied data equal s with
  // that flag false.
  EXPECT_EQ(package::DefaultSettings(trailer, strings), [&] {
    SaverSettings without_playlist = s;
    without_playlist.UseCustomPlaylist = false;  // not a package field
    return without_playlist;
  }());
}

TEST(EffectSelectionTest, StringsAndCheckMarks) {
  // Code n checks position n - 1: codes 1, 5 and 120 check positions 0, 4 and 119.
  std::vector<bool> checked(package::kEffectCount, false);
  ASSERT_TRUE(package::StringToEffects(std::string("\x01\x05\x78"), &checked));
  for (int i = 0; i < package::kEffectCount; ++i)
    EXPECT_EQ(checked[i], i == 0 || i == 4 || i == 119) << i;

  // Characters in any order or repeated give the list's order back.
  ASSERT_TRUE(package::StringToEffects(std::string("\x05\x01\x05"), &checked));
  // The output lists each code once, in ascending order.
  EXPECT_EQ(package::EffectsToString(checked), std::string("\x01\x05"));

  std::vector<bool> all(package::kEffectCount, true);
  std::string codes;
  // Codes 1 to kEffectCount, one per effect, survive the round trip.
  for (int code = 1; code <= package::kEffectCount; ++code) codes += static_cast<char>(code);
  EXPECT_EQ(package::EffectsToString(all), codes);
  ASSERT_TRUE(package::StringToEffects(codes, &checked));
  EXPECT_EQ(checked, all);

  // An empty string is valid and clears every mark.
  ASSERT_TRUE(package::StringToEffects("", &checked));
  EXPECT_EQ(checked, std::vector<bool>(package::kEffectCount, false));
  EXPECT_EQ(package::EffectsToString(checked), "");
}

// A code outside the list makes the selection invalid and checks nothing; the valid codes
// beside it are still checked.
TEST(EffectSelectionTest, CodesOutsideTheListAreRefusedAndTheOthersKept) {
  const struct {
    std::string text;
    std::vector<int> kept;  // effect numbers still checked
  } cases[] = {
      {std::string(1, '\0'), {}},
      {std::string("\x01\x79"), {1}},
      {std::string("\x05\xFF\x07"), {5, 7}},
  };
  for (const auto& c : cases) {
    // Every mark starts set, so a mark a refused string fails to clear would show.
    std::vector<bool> checked(package::kEffectCount, true);
    EXPECT_FALSE(package::StringToEffects(c.text, &checked));
    std::vector<bool> expected(package::kEffectCount, false);
    for (const int number : c.kept) expected[number - 1] = true;
    EXPECT_EQ(checked, expected);
    EXPECT_FALSE(package::IsValidEffectSelection(c.text));
  }
  // The limit is the list's length, not the catalogue's.
  std::vector<bool> short_list(5, false);
  EXPECT_TRUE(package::StringToEffects("\x05", &short_list));
  EXPECT_FALSE(package::StringToEffects("\x06", &short_list));
}

TEST(StretchTest, CodesSplitIntoSizeAndPositionAndBack) {
  struct Case {
    int32_t code;
    int size, position;
  };
  // Codes 0 and 1 have no position (-1); codes 2 to 5 pair size 2 or 4 with position 0 or 1;
  // anything else splits to -1 for both parts.
  const Case cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, 0},   {3, 2, 1},
                        {4, 4, 0},  {5, 4, 1},  {6, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const package::StretchParts parts = package::SplitStretch(c.code);
    EXPECT_EQ(parts.size, c.size);
    EXPECT_EQ(parts.position, c.position);
    // Only valid codes are combined back.
    if (c.size >= 0) {
      EXPECT_EQ(package::CombineStretch(parts.size, parts.position), c.code);
    }
  }
  // A position left over from an earlier choice counts only where the size has one.
  EXPECT_EQ(package::CombineStretch(0, 1), 0);
  EXPECT_EQ(package::CombineStretch(1, 1), 1);
  // Combining adds the position only to sizes that take one: size 2 with position 1 gives 3, size
  // 4 with position 1 gives 5.
  EXPECT_EQ(package::CombineStretch(2, 1), 3);
  EXPECT_EQ(package::CombineStretch(4, 1), 5);
  EXPECT_EQ(package::CombineStretch(4, 0), 4);
}

TEST_F(SettingsTest, PlaylistEndsAtTheFirstMissingItem) {
  {
    // item1 is empty, item2 is a number and item4 is missing.
    RegistryKey key = UserKey(package::PlaylistKeyPath(kTitle));
    ASSERT_TRUE(Ok(key.WriteString("item0", "/music/a.mp3")));
    ASSERT_TRUE(Ok(key.WriteString("item1", "")));
    ASSERT_TRUE(Ok(key.WriteDword("item2", 5)));
    ASSERT_TRUE(Ok(key.WriteString("item3", "/music/d.mid")));
    ASSERT_TRUE(Ok(key.WriteString("item5", "/music/f.wav")));
  }
  // Loading stops at the missing item4, so item5 is never read; the empty string and the number
  // both give empty entries.
  EXPECT_EQ(package::LoadCustomPlaylist(store_, kTitle),
            (std::vector<std::string>{"/music/a.mp3", "", "", "/music/d.mid"}));
  // The editor's list leaves the empty entries out.
  EXPECT_EQ(package::LoadPlaylistForEditor(store_, kTitle),
            (std::vector<std::string>{"/music/a.mp3", "/music/d.mid"}));
  // Another title has its own key, which holds nothing.
  EXPECT_TRUE(package::LoadCustomPlaylist(store_, "Another Saver").empty());
}

TEST_F(SettingsTest, SavingAShorterPlaylistDeletesOnlyTheNextItem) {
  const std::vector<std::string> five = {"/a", "/b", "/c", "/d", "/e"};
  ASSERT_TRUE(package::SaveCustomPlaylist(store_, kTitle, five).ok());
  EXPECT_EQ(package::LoadCustomPlaylist(store_, kTitle), five);

  const std::vector<std::string> two = {"/x", "/y"};
  // Saving two writes item0 and item1 and deletes item2, leaving item3 and item4 in the key;
  // loading stops at item2, so those two are never read.
  ASSERT_TRUE(package::SaveCustomPlaylist(store_, kTitle, two).ok());
  EXPECT_EQ(package::LoadCustomPlaylist(store_, kTitle), two);
  RegistryKey key = UserKey(package::PlaylistKeyPath(kTitle));
  EXPECT_EQ(key.ValueNames(), (std::vector<std::string>{"item0", "item1", "item3", "item4"}));

  // An empty list deletes item0, so nothing loads.
  ASSERT_TRUE(package::SaveCustomPlaylist(store_, kTitle, {}).ok());
  EXPECT_TRUE(package::LoadCustomPlaylist(store_, kTitle).empty());
}

}  // namespace
