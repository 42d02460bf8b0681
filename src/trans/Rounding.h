#pragma once

#include <cmath>

namespace trans {

// The effect geometry rounds to nearest with ties to even (2.5 -> 2, 3.5 -> 4), which is
// what the default floating-point rounding mode gives; std::round would round ties away
// from zero and shift bands by a pixel.
inline int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

inline int Ceil(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace trans
