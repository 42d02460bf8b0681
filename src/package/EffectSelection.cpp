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
  if (!IsValidEffectSelection(text, static_cast<int>(checked->size()))) return false;
  for (const char c : text) (*checked)[static_cast<unsigned char>(c) - 1] = true;
  return true;
}

StretchParts SplitStretch(int32_t code) {
  switch (code) {
    case 0:
      return {0, -1};
    case 1:
      return {1, -1};
    case 2:
      return {2, 0};
    case 3:
      return {2, 1};
    case 4:
      return {4, 0};
    case 5:
      return {4, 1};
    default:
      return {-1, -1};
  }
}

int32_t CombineStretch(int size, int position) {
  return size + (SizeHasPosition(size) && position == 1 ? 1 : 0);
}

}  // namespace package
