#pragma once

#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace gfx {

enum class RegionOp { kAnd, kOr, kXor, kDiff, kCopy };

// A set of pixels as y-x banded disjoint rectangles, with the pixel rules of the
// Windows region calls the effects were designed on (right and bottom edges excluded,
// the same rasterisation of ellipses, rounded rectangles and polygons).
class Region {
 public:
  Region() = default;  // empty

  static Region FromRect(const Rect& r);
  static Region FromRoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h);
  static Region FromEllipse(int left, int top, int right, int bottom);
  // Winding fill.
  static Region FromPolygon(const std::vector<Point>& points);

  static Region Combine(const Region& a, const Region& b, RegionOp op);

  bool IsEmpty() const { return rects_.empty(); }
  Rect BoundingBox() const { return extents_; }
  bool Contains(int x, int y) const;
  const std::vector<Rect>& Rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;  // banded: sorted by Top, then Left; bands share Top/Bottom
  Rect extents_;
  friend class RegionBuilder;
};

// Copies the pixels of src inside clip (and inside both bitmaps) to the same places of
// dst: the effects' "select clip region, then copy" in one call.
void CopyClipped(Bitmap32& dst, const Bitmap32& src, const Region& clip);

}  // namespace gfx
