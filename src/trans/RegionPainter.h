#pragma once

#include <utility>

#include "gfx/Bitmap32.h"
#include "gfx/Region.h"

namespace trans {

// Paints a source bitmap into a target through one region per frame, where what is painted
// stays painted. Only the part of each region that the previous one did not cover is
// copied: that part is already the source's, so the result is the same as copying the
// whole region, at a fraction of the cost once the regions grow large.
class RegionPainter {
 public:
  void Paint(gfx::Bitmap32& dst, const gfx::Bitmap32& src, gfx::Region region) {
    if (previous_.IsEmpty()) {
      gfx::CopyClipped(dst, src, region);
    } else {
      gfx::CopyClipped(dst, src, gfx::Region::Combine(region, previous_, gfx::RegionOp::kDiff));
    }
    previous_ = std::move(region);
  }

 private:
  gfx::Region previous_;
};

}  // namespace trans
