#include "package/Settings.h"

#include "package/EffectSelection.h"
#include "platform/Registry.h"

namespace package {

using S = SaverSettings;
using T = PackageTrailer;

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Each entry's registry type must match the field it fills.
constexpr bool TableTypesMatch() {
  for (const SettingEntry& entry : kSettingsTable) {
    const size_t expected = entry.type == SettingType::kInteger   ? 0
                            : entry.type == SettingType::kBoolean ? 1
                                                                  : 2;
    if (entry.field.index() != expected) return false;
  }
  return true;
}
static_assert(TableTypesMatch());

platform::RegType RegistryType(SettingType type) {
  return type == SettingType::kString ? platform::RegType::kString : platform::RegType::kDword;
}

}  // namespace

std::string SettingsKeyPath(std::string_view title) {
  return "\\Software\\Velmora\\" + std::string(title);
}

SaverSettings DefaultSettings(const PackageTrailer& trailer, const TSCVarSizeInfo& strings) {
  SaverSettings settings;
  for (const SettingEntry& entry : kSettingsTable) {
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](int32_t T::*source) {
              settings.*std::get<int32_t S::*>(entry.field) = trailer.*source;
            },
            [&](bool T::*source) { settings.*std::get<bool S::*>(entry.field) = trailer.*source; },
            [&](std::string TSCVarSizeInfo::*source) {
              settings.*std::get<std::string S::*>(entry.field) = strings.*source;
            },
        },
        entry.package_default);
  }
  return settings;
}

void ApplySettings(const SaverSettings& settings, PackageTrailer* trailer,
                   TSCVarSizeInfo* strings) {
  for (const SettingEntry& entry : kSettingsTable) {
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](int32_t T::*target) {
              trailer->*target = settings.*std::get<int32_t S::*>(entry.field);
            },
            [&](bool T::*target) { trailer->*target = settings.*std::get<bool S::*>(entry.field); },
            [&](std::string TSCVarSizeInfo::*target) {
              strings->*target = settings.*std::get<std::string S::*>(entry.field);
            },
        },
        entry.package_default);
  }
}

base::Status ReadSettings(std::string_view title, SaverSettings* settings,
                          std::vector<std::string>* wrong_types) {
  SaverSettings result = *settings;
  platform::RegistryKey key;
  std::string error;
  const std::string file = platform::RegistryFilePath(platform::RegistryHive::kCurrentUser);
  const std::string key_path = SettingsKeyPath(title);
  switch (key.Open(platform::RegistryHive::kCurrentUser, key_path, false, &error)) {
    case platform::RegOpenStatus::kError:
      return base::Status::Error("the settings cannot be read: " + error);
    case platform::RegOpenStatus::kMissing:
      break;
    case platform::RegOpenStatus::kOpened:
      for (const SettingEntry& entry : kSettingsTable) {
        if (!key.ValueExists(entry.name)) continue;
        if (key.GetDataType(entry.name) != RegistryType(entry.type)) {
          if (wrong_types != nullptr) {
            wrong_types->emplace_back(entry.name);
            continue;
          }
          return base::Status::Error("the setting \"" + std::string(entry.name) + "\" in " + file +
                                     " (key " + key_path + ") is " +
                                     (entry.type == SettingType::kString
                                          ? "a number, not a string"
                                          : "a string, not a number"));
        }
        bool ok = true;
        std::visit(Overloaded{
                       [&](int32_t S::*field) {
                         uint32_t value = 0;
                         ok = key.ReadDword(entry.name, &value, &error);
                         result.*field = static_cast<int32_t>(value);
                       },
                       [&](bool S::*field) {
                         uint32_t value = 0;
                         ok = key.ReadDword(entry.name, &value, &error);
                         result.*field = value != 0;
                       },
                       [&](std::string S::*field) {
                         ok = key.ReadString(entry.name, &(result.*field), &error);
                       },
                   },
                   entry.field);
        if (!ok)
          return base::Status::Error("the settings in " + file + " cannot be read: " + error);
      }
      break;
  }
  // The check list is filled from the selection; a character naming no effect cannot be
  // shown or played, whether it came from the package or from the user's settings.
  if (!IsValidEffectSelection(result.EffectList))
    return base::Status::Error("the effect selection names an effect that does not exist");
  *settings = std::move(result);
  return base::Status::Ok();
}

base::Status WriteSettings(std::string_view title, const SaverSettings& settings) {
  platform::RegistryKey key;
  std::string error;
  if (key.Open(platform::RegistryHive::kCurrentUser, SettingsKeyPath(title), true, &error) !=
      platform::RegOpenStatus::kOpened)
    return base::Status::Error(error);
  // One save for all sixteen: a failure leaves the stored settings as they were instead of
  // half old and half new.
  std::vector<platform::RegValue> values;
  for (const SettingEntry& entry : kSettingsTable) {
    platform::RegValue value{std::string(entry.name), platform::RegType::kDword, 0, {}};
    std::visit(Overloaded{
                   [&](int32_t S::*field) { value.dword = static_cast<uint32_t>(settings.*field); },
                   [&](bool S::*field) { value.dword = settings.*field ? 1u : 0u; },
                   [&](std::string S::*field) {
                     value.type = platform::RegType::kString;
                     value.text = settings.*field;
                   },
               },
               entry.field);
    values.push_back(std::move(value));
  }
  if (!key.WriteValues(values, &error)) return base::Status::Error(error);
  return base::Status::Ok();
}

}  // namespace package
