#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Result.h"
#include "base/ValueStore.h"
#include "package/format/Records.h"

namespace package {

// The sixteen user settings: the package's defaults with the user's stored overrides laid
// over them. The configuration box fills one from its controls before saving.
struct SaverSettings {
  int32_t Seconds = 0;
  int32_t Stretch = 0;
  int32_t DisplayOrder = 0;
  bool DesktopStart = false;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  std::string EffectList;
  int32_t EffectSpeed = 0;
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  bool UseCustomPlaylist = false;  // no package default: the built-in playlist
  bool DisableTwoMonitors = false;

  bool operator==(const SaverSettings&) const = default;
};

enum class SettingType { kInteger, kBoolean, kString };

// One stored setting: its registry value name, its type there, the field it fills and the
// package field its default comes from (none for UseCustomPlaylist).
struct SettingEntry {
  std::string_view name;
  SettingType type;
  std::variant<int32_t SaverSettings::*, bool SaverSettings::*, std::string SaverSettings::*> field;
  std::variant<std::monostate, int32_t PackageTrailer::*, bool PackageTrailer::*,
               std::string TSCVarSizeInfo::*>
      package_default;
};

// The settings in the order they are read and written. Reading, writing, the defaults and
// the copy into the package data all walk this one table.
inline constexpr std::array<SettingEntry, 16> kSettingsTable = {{
    {"Seconds", SettingType::kInteger, &SaverSettings::Seconds, &PackageTrailer::Seconds},
    {"Stretch", SettingType::kInteger, &SaverSettings::Stretch, &PackageTrailer::Stretch},
    {"DisplayOrder", SettingType::kInteger, &SaverSettings::DisplayOrder,
     &PackageTrailer::DisplayOrder},
    {"DesktopStart", SettingType::kBoolean, &SaverSettings::DesktopStart,
     &PackageTrailer::DesktopStart},
    {"Loop", SettingType::kBoolean, &SaverSettings::Loop, &PackageTrailer::Loop},
    {"Mute", SettingType::kBoolean, &SaverSettings::Mute, &PackageTrailer::Mute},
    {"ShuffleMelody", SettingType::kBoolean, &SaverSettings::ShuffleMelody,
     &PackageTrailer::ShuffleMelody},
    {"Effect", SettingType::kString, &SaverSettings::EffectList, &TSCVarSizeInfo::EffectList},
    {"EffectSpeed", SettingType::kInteger, &SaverSettings::EffectSpeed,
     &PackageTrailer::EffectSpeed},
    {"PlayOneRandom", SettingType::kBoolean, &SaverSettings::PlayOneRandom,
     &PackageTrailer::PlayOneRandom},
    {"ExitMouseMove", SettingType::kBoolean, &SaverSettings::ExitMouseMove,
     &PackageTrailer::ExitMouseMove},
    {"ExitMouseButton", SettingType::kBoolean, &SaverSettings::ExitMouseButton,
     &PackageTrailer::ExitMouseButton},
    {"ExitKeyboard", SettingType::kBoolean, &SaverSettings::ExitKeyboard,
     &PackageTrailer::ExitKeyboard},
    {"ExitESC", SettingType::kBoolean, &SaverSettings::ExitESC, &PackageTrailer::ExitESC},
    {"UseCustomPlaylist", SettingType::kBoolean, &SaverSettings::UseCustomPlaylist,
     std::monostate()},
    {"DisableTwoMonitors", SettingType::kBoolean, &SaverSettings::DisableTwoMonitors,
     &PackageTrailer::DisableTwoMonitors},
}};

// "\Software\Velmora\" + title: the current user's key of a saver's settings.
std::string SettingsKeyPath(std::string_view title);

// The package's own values of the sixteen settings.
SaverSettings DefaultSettings(const PackageTrailer& trailer, const TSCVarSizeInfo& strings);

// Lays the values stored for `title` in `store` (the current user's registry in the
// program) over `settings` (normally the defaults). The key missing, or a value missing,
// keeps what is there. Fails, leaving `settings` as it was, when the store cannot be read, a value
// has the wrong type, or the effective effect selection names an effect outside the catalogue; the
// error names the settings file and what is wrong with it. With `wrong_types` given, a value of the
// wrong type is no failure: the field keeps what `settings` holds and the value's name is added to
// the list. The configuration box reads so, to show the package's value and write the right type
// back when it closes.
base::Status ReadSettings(const base::ValueStore& store, std::string_view title,
                          SaverSettings* settings, std::vector<std::string>* wrong_types = nullptr);

// Writes all sixteen values in the table's order, creating the key when missing. Stops at
// the first value that cannot be written.
base::Status WriteSettings(const base::ValueStore& store, std::string_view title,
                           const SaverSettings& settings);

// Copies the effective values into the package data the saver runs from.
void ApplySettings(const SaverSettings& settings, PackageTrailer* trailer, TSCVarSizeInfo* strings);

}  // namespace package
