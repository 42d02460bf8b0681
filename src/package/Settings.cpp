/*
 * Moves the sixteen settings between the package's defaults, a value store and the package data
 * the saver runs from. Every function walks kSettingsTable and uses an Overloaded visitor to
 * dispatch on each entry's member-pointer variants. DefaultSettings copies the package fields into
 * a SaverSettings, ReadSettings lays the stored values over it, and ApplySettings copies the
 * result back into the trailer and strings. WriteSettings saves all the fields in one call. A
 * compile-time check keeps each entry's type tag in step with the field it fills.
 */
#include "package/Settings.h"

#include "package/EffectSelection.h"

namespace package {

using S = SaverSettings;
using T = PackageTrailer;

namespace {

// Merges several lambdas into one visitor whose call operators overload on the variant's
// alternative. The deduction guide below lets it be written as Overloaded{...}.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Each entry's registry type must match the field it fills.
constexpr bool TableTypesMatch() {
  for (const SettingEntry& entry : kSettingsTable) {
    // The index follows the order of the alternatives in SettingEntry::field: int32_t, bool,
    // string. For example, "Effect" is kString, so its field must hold alternative 2.
    const size_t expected = entry.type == SettingType::kInteger   ? 0
                            : entry.type == SettingType::kBoolean ? 1
                                                                  : 2;
    if (entry.field.index() != expected) return false;
  }
  return true;
}
// A mismatched table row becomes a compile error rather than a bad_variant_access from std::get at
// run time.
static_assert(TableTypesMatch());

base::ValueType StoredType(SettingType type) {
  // Integers and booleans are both stored as DWORDs.
  return type == SettingType::kString ? base::ValueType::kString : base::ValueType::kDword;
}

}  // namespace

std::string SettingsKeyPath(std::string_view title) {
  return "\\Software\\Velmora\\" + std::string(title);
}

SaverSettings DefaultSettings(const PackageTrailer& trailer, const TSCVarSizeInfo& strings) {
  SaverSettings settings;
  for (const SettingEntry& entry : kSettingsTable) {
    // UseCustomPlaylist's monostate has no package default, so the field keeps false.
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](int32_t T::*source) {
              // std::get depends on each row pairing a field and a source of the same type, as
              // every row in the table does.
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

base::Status ReadSettings(const base::ValueStore& store, std::string_view title,
                          SaverSettings* settings, std::vector<std::string>* wrong_types) {
  // The copy is filled instead of the caller's object, so any failure leaves *settings as it was.
  SaverSettings result = *settings;
  const std::string key_path = SettingsKeyPath(title);
  // Opened without creation, so reading never makes the key. A success with a null key means the
  // key does not exist.
  base::Result<std::unique_ptr<base::StoredKey>> key = store.OpenKey(key_path, false);
  if (!key.ok()) return base::Status::Error("the settings cannot be read: " + key.error());
  // A missing key keeps every default.
  if (key.value() != nullptr) {
    const base::StoredKey& values = *key.value();
    for (const SettingEntry& entry : kSettingsTable) {
      if (!values.ValueExists(entry.name)) continue;
      if (values.GetDataType(entry.name) != StoredType(entry.type)) {
        // The name is recorded and the field keeps the value it had in the copy.
        if (wrong_types != nullptr) {
          wrong_types->emplace_back(entry.name);
          continue;
        }
        return base::Status::Error("the setting \"" + std::string(entry.name) + "\" in " +
                                   store.Location() + " (key " + key_path + ") is " +
                                   (entry.type == SettingType::kString ? "a number, not a string"
                                                                       : "a string, not a number"));
      }
      std::string error;
      std::visit(Overloaded{
                     [&](int32_t S::*field) {
                       const base::Result<uint32_t> value = values.ReadDword(entry.name);
                       // The DWORD is reinterpreted, so 0xFFFFFFFF reads as -1. WriteSettings
                       // casts back the same way, so values survive a round trip.
                       if (value.ok()) result.*field = static_cast<int32_t>(value.value());
                       // The check after the visit treats an empty message as success.
                       error = value.error();
                     },
                     [&](bool S::*field) {
                       const base::Result<uint32_t> value = values.ReadDword(entry.name);
                       // Any non-zero DWORD counts as true.
                       if (value.ok()) result.*field = value.value() != 0;
                       error = value.error();
                     },
                     [&](std::string S::*field) {
                       base::Result<std::string> value = values.ReadString(entry.name);
                       if (value.ok()) result.*field = std::move(value.value());
                       error = value.error();
                     },
                 },
                 entry.field);
      if (!error.empty())
        return base::Status::Error("the settings in " + store.Location() +
                                   " cannot be read: " + error);
    }
  }
  // The check list is filled from the selection; a character naming no effect cannot be
  // shown or played, whether it came from the package or from the user's settings.
  if (!IsValidEffectSelection(result.EffectList))
    return base::Status::Error("the effect selection names an effect that does not exist");
  *settings = std::move(result);
  return base::Status::Ok();
}

base::Status WriteSettings(const base::ValueStore& store, std::string_view title,
                           const SaverSettings& settings) {
  // Opened with creation allowed, so the first save creates the key.
  base::Result<std::unique_ptr<base::StoredKey>> key = store.OpenKey(SettingsKeyPath(title), true);
  if (!key.ok()) return base::Status::Error(key.error());
  // One save for all sixteen: a failure leaves the stored settings as they were instead of
  // half old and half new.
  std::vector<base::StoredValue> values;
  for (const SettingEntry& entry : kSettingsTable) {
    // Each value starts as DWORD 0. Only string fields switch the type and fill the text.
    base::StoredValue value{std::string(entry.name), base::ValueType::kDword, 0, {}};
    std::visit(Overloaded{
                   [&](int32_t S::*field) { value.dword = static_cast<uint32_t>(settings.*field); },
                   [&](bool S::*field) { value.dword = settings.*field ? 1u : 0u; },
                   [&](std::string S::*field) {
                     value.type = base::ValueType::kString;
                     value.text = settings.*field;
                   },
               },
               entry.field);
    values.push_back(std::move(value));
  }
  return key.value()->WriteValues(values);
}

}  // namespace package
