#pragma once

#include <array>
#include <vector>

#include "gfx/Rect.h"
#include "gfx/Region.h"

namespace trans {

// One triangle of a shape wipe, in the order its corners are listed.
struct Triangle {
  std::array<gfx::Point, 3> P;
  bool operator==(const Triangle&) const = default;
};

// Number of the wipe within its family: 1 = "Diagonal Unfold From Up Left" ..
// 19 = "Diagonal Unfold From Corners 2".
inline constexpr int kShapeCount = 19;
inline constexpr int kShapeTriangles = 11;  // "Triangles" grows a grid instead of wedges

// Triangles whose union is painted in frame `i` of wipe `index` on a w x h frame played
// in `steps` steps. Pure geometry; the worker turns it into a region.
std::vector<Triangle> ShapeTriangles(int index, int i, int w, int h, int steps);

// The grid wipe draws frames 0..n with n = ceil(steps / 2), then one more frame at
// counter steps + 1 (its largest size); every other wipe draws frames 0..steps.
int TrianglesGrowFrames(int steps);

// What the grid wipe adds between counters `from` and `to` (from <= to; from < 0 means
// nothing was drawn yet): for each grid corner, the four-sided strip between the
// triangle's long side at `from` and at `to`. With the shared-edge pixel rule of polygon
// regions, the triangles at `from` together with these strips are exactly the triangles
// at `to`, so the grid wipe paints only the strips instead of joining fifty triangles
// per frame.
std::vector<std::vector<gfx::Point>> GridGrowth(int from, int to, int w, int h, int steps);

// The union of the triangles (winding fill, first corner repeated to close each one).
gfx::Region RegionOfTriangles(const std::vector<Triangle>& triangles);

}  // namespace trans
