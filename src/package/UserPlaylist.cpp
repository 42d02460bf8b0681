#include "package/UserPlaylist.h"

#include "package/Settings.h"
#include "platform/Registry.h"

namespace package {
namespace {

std::string ItemName(size_t index) { return "item" + std::to_string(index); }

// Walks item0, item1, ... until the first missing one. The key is opened with creation
// allowed, as the playlist editor expects it to exist afterwards.
std::vector<std::string> ReadItems(std::string_view title, bool keep_empty) {
  std::vector<std::string> entries;
  platform::RegistryKey key;
  if (key.Open(platform::RegistryHive::kCurrentUser, PlaylistKeyPath(title), true, nullptr) !=
      platform::RegOpenStatus::kOpened)
    return entries;
  for (size_t index = 0;; ++index) {
    const std::string name = ItemName(index);
    if (!key.ValueExists(name)) break;
    std::string text;
    if (!key.ReadString(name, &text, nullptr)) text.clear();
    if (keep_empty || !text.empty()) entries.push_back(std::move(text));
  }
  return entries;
}

}  // namespace

std::string PlaylistKeyPath(std::string_view title) {
  return SettingsKeyPath(title) + "\\PlayList";
}

std::vector<std::string> LoadCustomPlaylist(std::string_view title) {
  return ReadItems(title, true);
}

std::vector<std::string> LoadPlaylistForEditor(std::string_view title) {
  return ReadItems(title, false);
}

base::Status SaveCustomPlaylist(std::string_view title, const std::vector<std::string>& entries) {
  platform::RegistryKey key;
  std::string error;
  if (key.Open(platform::RegistryHive::kCurrentUser, PlaylistKeyPath(title), true, &error) !=
      platform::RegOpenStatus::kOpened)
    return base::Status::Error(error);
  std::vector<platform::RegValue> values;
  for (size_t index = 0; index < entries.size(); ++index)
    values.push_back({ItemName(index), platform::RegType::kString, 0, entries[index]});
  if (!values.empty() && !key.WriteValues(values, &error)) return base::Status::Error(error);
  if (!key.DeleteValue(ItemName(entries.size()), &error)) return base::Status::Error(error);
  return base::Status::Ok();
}

}  // namespace package
