/*
 * Reads and writes the custom playlist as numbered string values under the PlayList subkey of the
 * settings key. Both loaders use ReadItems and differ only in whether empty entries are kept, so
 * the player's positions match the stored numbers while the editor sees only real names. Saving
 * writes every item in one call, then deletes the value just past the new end.
 */
#include "package/UserPlaylist.h"

#include "package/Settings.h"

namespace package {
namespace {

std::string ItemName(size_t index) { return "item" + std::to_string(index); }

// Walks item0, item1, ... until the first missing one. The key is opened with creation
// allowed, as the playlist editor expects it to exist afterwards.
std::vector<std::string> ReadItems(const base::ValueStore& store, std::string_view title,
                                   bool keep_empty) {
  std::vector<std::string> entries;
  const base::Result<std::unique_ptr<base::StoredKey>> key =
      store.OpenKey(PlaylistKeyPath(title), true);
  // A key that fails to open, or is absent, gives an empty list rather than an error.
  if (!key.ok() || key.value() == nullptr) return entries;
  for (size_t index = 0;; ++index) {
    const std::string name = ItemName(index);
    if (!key.value()->ValueExists(name)) break;
    base::Result<std::string> text = key.value()->ReadString(name);
    // A value that cannot be read as a string counts as empty. It is kept for playing and dropped
    // for the editor.
    std::string entry = text.ok() ? std::move(text.value()) : std::string();
    if (keep_empty || !entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::string PlaylistKeyPath(std::string_view title) {
  return SettingsKeyPath(title) + "\\PlayList";
}

std::vector<std::string> LoadCustomPlaylist(const base::ValueStore& store, std::string_view title) {
  return ReadItems(store, title, true);
}

std::vector<std::string> LoadPlaylistForEditor(const base::ValueStore& store,
                                               std::string_view title) {
  return ReadItems(store, title, false);
}

base::Status SaveCustomPlaylist(const base::ValueStore& store, std::string_view title,
                                const std::vector<std::string>& entries) {
  base::Result<std::unique_ptr<base::StoredKey>> key = store.OpenKey(PlaylistKeyPath(title), true);
  if (!key.ok()) return base::Status::Error(key.error());
  std::vector<base::StoredValue> values;
  for (size_t index = 0; index < entries.size(); ++index)
    values.push_back({ItemName(index), base::ValueType::kString, 0, entries[index]});
  // With no entries nothing is written and only item0 is deleted. For example, saving three
  // entries writes item0..item2 and deletes item3, so an old item4 lies beyond the gap and is
  // never read.
  if (!values.empty()) {
    if (base::Status written = key.value()->WriteValues(values); !written.ok()) return written;
  }
  return key.value()->DeleteValue(ItemName(entries.size()));
}

}  // namespace package
