#pragma once

#include <functional>
#include <string>

namespace slideshow {

// An effect number from a selection string (one byte per effect): 0 for an empty list,
// otherwise the byte at position random(length). random(n) returns 0..n-1.
int RandomEffect(const std::string& list, const std::function<int(int)>& random);

}  // namespace slideshow
