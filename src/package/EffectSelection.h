#pragma once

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
// larger than the number of items checks nothing and makes the result false; the others
// are still checked, so a box that shows the selection and saves it again loses only the
// code that names no effect.
bool StringToEffects(std::string_view text, std::vector<bool>* checked);

// True when every character of `text` names an effect of a list of `item_count` items.
bool IsValidEffectSelection(std::string_view text, int item_count = kEffectCount);

}  // namespace package
