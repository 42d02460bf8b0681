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

  // Swapped edges are put in order, as the Windows call does.
  static Region FromRect(const Rect& r);
  // The rectangle (left, top, right - 1, bottom - 1) with corners cut by a corner_w x
  // corner_h ellipse, which is reduced to fit the rectangle; under 2 pixels it is a plain
  // rectangle (edges put in order, so a zero-sized one still holds one pixel).
  static Region FromRoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h);
  // The ellipse inscribed in that same reduced rectangle.
  static Region FromEllipse(int left, int top, int right, int bottom);
  // Winding fill. The outline is closed from the last point back to the first; a repeated
  // first point at the end changes nothing.
  static Region FromPolygon(const std::vector<Point>& points);

  static Region Combine(const Region& a, const Region& b, RegionOp op);
  // this := Combine(this, other, op), reusing this region's memory: the cheap way to
  // build a region from many pieces.
  Region& CombineWith(const Region& other, RegionOp op);

  bool IsEmpty() const { return rects_.empty(); }
  Rect BoundingBox() const { return extents_; }
  bool Contains(int x, int y) const;
  const std::vector<Rect>& Rects() const { return rects_; }
  long long Area() const;
  // Regions are kept in one canonical form, so equal pixel sets compare equal.
  bool operator==(const Region& other) const { return rects_ == other.rects_; }

 private:
  std::vector<Rect> rects_;  // banded: sorted by Top, then Left; bands share Top/Bottom
  Rect extents_;
  friend class RegionBuilder;
  // out may be a or b.
  static void CombineInto(const Region& a, const Region& b, RegionOp op, Region& out);
};

// Copies the pixels of src inside clip (and inside both bitmaps) to the same places of
// dst: the effects' "select clip region, then copy" in one call.
void CopyClipped(Bitmap32& dst, const Bitmap32& src, const Region& clip);

}  // namespace gfx
