#pragma once

// The sizing and position code of a slide and of the "Stretch" setting (0..5), and its two
// parts as the configuration box shows them.

#include <cstdint>

namespace package {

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
