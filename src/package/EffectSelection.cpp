/*
 * Converts between effect check lists and selection strings. In these strings each character's
 * code is a one-based effect number, so 0 is never written. Reading back keeps every valid code
 * and reports any invalid one through the return value.
 */
#include "package/EffectSelection.h"

#include <algorithm>

namespace package {

std::string EffectsToString(const std::vector<bool>& checked) {
  std::string text;
  // Codes above 255 cannot be stored in one character; the catalogue stays far below.
  const size_t count = std::min<size_t>(checked.size(), 255);
  for (size_t i = 0; i < count; ++i)
    if (checked[i]) text += static_cast<char>(static_cast<unsigned char>(i + 1));
  return text;
}

bool IsValidEffectSelection(std::string_view text, int item_count) {
  return std::all_of(text.begin(), text.end(), [item_count](char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= 1 && code <= item_count;
  });
}

bool StringToEffects(std::string_view text, std::vector<bool>* checked) {
  std::fill(checked->begin(), checked->end(), false);
  bool all_valid = true;
  for (const char c : text) {
    const size_t code = static_cast<unsigned char>(c);
    // Codes run from 1 to the list size and map to index code - 1; 0 and larger codes check
    // nothing.
    if (code >= 1 && code <= checked->size()) {
      (*checked)[code - 1] = true;
    } else {
      all_valid = false;
    }
  }
  return all_valid;
}

}  // namespace package
