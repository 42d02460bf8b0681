#pragma once

#include <utility>
#include <vector>

#include "gfx/Region.h"

namespace gfx {

// A horizontal run of pixels [first, second).
using Span = std::pair<int, int>;

// Assembles a region band by band, top to bottom. Bands must arrive in increasing y and
// not overlap; each band's spans sorted, disjoint and not touching. A band equal to the
// one just above it and touching it is merged into it, so equal pixel sets always give
// the same list of rectangles.
class RegionBuilder {
 public:
  void AddBand(int top, int bottom, const std::vector<Span>& spans);
  Region Finish();

 private:
  Region region_;
  size_t last_band_start_ = 0;
  size_t last_band_size_ = 0;
};

// The spans of the band of r starting at rects()[index]; returns the index after it.
size_t BandSpans(const Region& r, size_t index, std::vector<Span>& spans);

}  // namespace gfx
