/*
 * Converts between the sizing code 0..5 and the box's size and position numbers. On valid codes
 * the two functions invert each other; for example, 3 splits to {2, 1} and combines back to 3.
 */
#include "package/StretchCode.h"

namespace package {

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
