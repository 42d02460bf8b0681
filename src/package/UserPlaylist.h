#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/ValueStore.h"

namespace package {

// The user's own playlist: string values item0, item1, ... in the "PlayList" subkey of the
// saver's settings key, in `store` (the current user's registry in the program). The list is the
// run of values from item0 up to the first missing number; values above a gap are never read.

// "\Software\Velmora\" + title + "\PlayList".
std::string PlaylistKeyPath(std::string_view title);

// The list for playing: one entry per value, an empty or non-string value giving an empty
// entry (which plays nothing). A key that cannot be opened gives an empty list.
std::vector<std::string> LoadCustomPlaylist(const base::ValueStore& store, std::string_view title);

// The list for the playlist editor: only the non-empty entries, in order.
std::vector<std::string> LoadPlaylistForEditor(const base::ValueStore& store,
                                               std::string_view title);

// Writes item0..itemN-1 and deletes itemN when it exists. Values above it, left from an
// older and longer list, stay but are no longer part of the list.
base::Status SaveCustomPlaylist(const base::ValueStore& store, std::string_view title,
                                const std::vector<std::string>& entries);

}  // namespace package
