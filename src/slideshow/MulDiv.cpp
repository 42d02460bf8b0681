#include "slideshow/MulDiv.h"

#include <cstdint>

namespace slideshow {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t num = int64_t{a} * b;
  const bool negative = (num < 0) != (c < 0);
  const uint64_t n = num < 0 ? uint64_t(-num) : uint64_t(num);
  const uint64_t d = c < 0 ? uint64_t(-int64_t{c}) : uint64_t(c);
  // floor(n / d + 1/2): halves go away from zero once the sign is put back.
  const uint64_t q = (2 * n + d) / (2 * d);
  if (q > uint64_t{INT32_MAX}) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

}  // namespace slideshow
