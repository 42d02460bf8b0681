#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace package {

// Number of transition effects in the catalogue, and of items in the effect check list.
inline constexpr int kEffectCount = 120;

// An effect selection string holds one character per selected effect, its code being the
// effect number (1..120), in list order. `checked[i]` is the check mark of effect i + 1.
std::string EffectsToString(const std::vector<bool>& checked);

// Sets `checked` (whose size is the number of list items) from a selection string: every
// item unchecked, then the item of each character checked. A character whose code is 0 or
// larger than the number of items makes the whole string invalid: false, and every item is
// left unchecked.
bool StringToEffects(std::string_view text, std::vector<bool>* checked);

// True when every character of `text` names an effect of a list of `item_count` items.
bool IsValidEffectSelection(std::string_view text, int item_count = kEffectCount);

// The sizing and position code (0..5) split into the configuration box's two groups: a size
// number 0 (resize to fit), 1 (stretch), 2 (unchanged size) or 4 (resize if too big), and a
// position number 0 (centred) or 1 (random) that only unchanged and resize-if-too-big have.
// -1 means that the code checks no button of that group.
struct StretchParts {
  int size = -1;
  int position = -1;
};
StretchParts SplitStretch(int32_t code);

// The code written back: the size number, plus the position number when the size keeps a
// position of its own. Resize to fit with an old "random" position is 0, not 1.
int32_t CombineStretch(int size, int position);

// Whether the position group applies to a size number (and is enabled in the box).
constexpr bool SizeHasPosition(int size) { return size == 2 || size == 4; }

}  // namespace package
