#include "trans/ShapeGeometry.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace trans {

namespace {

int CeilInt(double v) { return static_cast<int>(std::ceil(v)); }
// Nearest, ties to even (the default floating-point rounding mode).
int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

Triangle Tri(int x0, int y0, int x1, int y1, int x2, int y2) {
  return Triangle{{gfx::Point{x0, y0}, gfx::Point{x1, y1}, gfx::Point{x2, y2}}};
}

// The hand of a quarter clock: its free end runs `first` pixels along one edge, then the
// rest along the next. The frame whose end has just turned the corner paints the whole
// first triangle so that no sliver of it stays old.
std::vector<Triangle> QuarterClock(int index, int i, int w, int h, int s) {
  const double travelled = static_cast<double>(i) * (w + h) / s;
  const int e = CeilInt(travelled);
  const int e_prev = CeilInt(static_cast<double>(i - 1) * (w + h) / s);
  switch (index) {
    case 12:  // round the bottom-left corner: top edge, then down the right edge
      if (e <= w) return {Tri(0, 0, 0, h, e, 0)};
      if (e_prev <= w) return {Tri(0, 0, 0, h, w, 0)};
      return {Tri(w, 0, 0, h, w, CeilInt(travelled - w))};
    case 13:  // round the bottom-left corner: up the right edge, then the top edge
      if (e <= h) return {Tri(w, h, 0, h, w, h - e)};
      if (e_prev <= h) return {Tri(0, h, w, h, w, 0)};
      return {Tri(w, 0, 0, h, w - CeilInt(travelled - h), 0)};
    case 14:  // round the top-right corner: bottom edge, then up the left edge
      if (e <= w) return {Tri(w, h, w, 0, w - e, h)};
      if (e_prev <= w) return {Tri(w, h, w, 0, 0, h)};
      return {Tri(0, h, w, 0, 0, h - CeilInt(travelled - w))};
    default:  // 15: round the top-right corner: down the left edge, then the bottom edge
      if (e <= h) return {Tri(0, 0, w, 0, 0, e)};
      if (e_prev <= h) return {Tri(w, 0, 0, 0, 0, h)};
      return {Tri(0, h, w, 0, CeilInt(travelled - h), h)};
  }
}

std::vector<Triangle> Clock(bool clockwise, int i, int w, int h, int s) {
  const int hw = w / 2;
  const int hh = h / 2;
  const double q = i - s * 0.25;
  const double r = i - s * 0.5;
  const double t = i - s * 0.75;
  if (clockwise) {
    if (i <= s * 0.25) return {Tri(0, 0, hw, hh, CeilInt(4.0 * w * i / s), 0)};
    if (i <= s * 0.5) return {Tri(w, 0, hw, hh, w, CeilInt(h * q * 4 / s))};
    if (i <= s * 0.75) return {Tri(w, h, hw, hh, w - CeilInt(w * r * 4 / s), h)};
    return {Tri(0, h, hw, hh, 0, h - CeilInt(h * t * 4 / s))};
  }
  if (i <= s * 0.25) return {Tri(0, 0, hw, hh, 0, CeilInt(4.0 * h * i / s))};
  if (i <= s * 0.5) return {Tri(0, h, hw, hh, CeilInt(w * q * 4 / s), h)};
  if (i <= s * 0.75) return {Tri(w, h, hw, hh, w, h - CeilInt(h * r * 4 / s))};
  return {Tri(w, 0, hw, hh, w - CeilInt(t * 4 * w / s), 0)};
}

struct Legs {
  int m = 0;
  int k = 0;
};

Legs GridLegs(int i, int w, int h, int s) {
  if (i < 0) return {};
  const int n = TrianglesGrowFrames(s);
  return {CeilInt(static_cast<double>(w) * i / n / 3), CeilInt(static_cast<double>(h) * i / n / 3)};
}

std::vector<Triangle> Grid(int i, int w, int h, int s) {
  const auto [m, k] = GridLegs(i, w, h, s);
  std::vector<Triangle> out;
  out.reserve(50);
  out.push_back(Tri(0, 0, 0, k, m, 0));
  for (int x = 0; x <= 6; ++x) {
    for (int y = 0; y <= 6; ++y) {
      const int gx = w * x / 6;
      const int gy = h * y / 6;
      out.push_back(Tri(gx, gy, gx, gy + k, gx + m, gy));
    }
  }
  return out;
}

}  // namespace

int TrianglesGrowFrames(int steps) { return CeilInt(steps * 0.5); }

std::vector<Triangle> ShapeTriangles(int index, int i, int w, int h, int s) {
  if (s < 1) s = 1;
  const int hw = w / 2;
  const int hh = h / 2;
  const int a = CeilInt(static_cast<double>(w) * i / s);
  const int b = CeilInt(static_cast<double>(h) * i / s);
  const int a2 = CeilInt(2.0 * w * i / s);
  const int b2 = CeilInt(2.0 * h * i / s);
  switch (index) {
    case 1:
      return {Tri(0, 0, 0, b2, a2, 0)};
    case 2:
      return {Tri(w, 0, w, b2, w - a2, 0)};
    case 3:
      return {Tri(w, h, w, h - b2, w - a2, h)};
    case 4:
      return {Tri(0, h, 0, h - b2, a2, h)};
    case 5:
      return {Tri(0, 0, hw, hh, a, 0), Tri(0, h, hw, hh, 0, h - b), Tri(w, h, hw, hh, w - a, h),
              Tri(w, 0, hw, hh, w, b)};
    case 6:
      return {Tri(w, 0, hw, hh, w - a, 0), Tri(0, 0, hw, hh, 0, b), Tri(0, h, hw, hh, a, h),
              Tri(w, h, hw, hh, w, h - b)};
    case 7:
      return Clock(true, i, w, h, s);
    case 8:
      return Clock(false, i, w, h, s);
    case 9: {
      // The far corners scatter round (hw, hw): the wedges are thin and jump a radian per
      // frame, and the final copy completes the picture. The products keep the order
      // cos * H * i / S: another order can move a result across a half, a pixel off.
      const double turn = std::numbers::pi / 2;
      auto far = [&](double angle) {
        return gfx::Point{hw + RoundInt(std::cos(angle) * h * i / s),
                          hw + RoundInt(std::sin(angle) * w * i / s)};
      };
      const gfx::Point p1 = far(i);
      const gfx::Point p2 = far(i + turn);
      return {Tri(hw, hh, p1.X, p1.Y, p2.X, p2.Y)};
    }
    case 10:
      return {Tri(0, 0, 0, h, a, h - b), Tri(w, h, w, 0, w - a, b)};
    case 11:
      return Grid(i, w, h, s);
    case 12:
    case 13:
    case 14:
    case 15:
      return QuarterClock(index, i, w, h, s);
    case 16:
      return {Tri(0, 0, 0, b, a, 0), Tri(w, 0, w, b, w - a, 0), Tri(w, h, w, h - b, w - a, h),
              Tri(0, h, 0, h - b, a, h)};
    case 17:
      return {Tri(hw, hh, hw, hh - b, hw - a, hh), Tri(hw, hh, hw, hh - b, hw + a, hh),
              Tri(hw, hh, hw, hh + b, hw + a, hh), Tri(hw, hh, hw, hh + b, hw - a, hh)};
    case 18:
      return {Tri(0, 0, 0, b, a, 0), Tri(w, h, w, h - b, w - a, h)};
    case 19:
      return {Tri(w, 0, w, b, w - a, 0), Tri(0, h, 0, h - b, a, h)};
    default:
      return {};
  }
}

std::vector<std::vector<gfx::Point>> GridGrowth(int from, int to, int w, int h, int s) {
  if (s < 1) s = 1;
  const Legs before = GridLegs(from, w, h, s);
  const Legs after = GridLegs(to, w, h, s);
  std::vector<std::vector<gfx::Point>> out;
  if (after.m == before.m && after.k == before.k) return out;
  out.reserve(49);
  // The extra first triangle of the list is the grid's own at (0, 0): nothing to add.
  for (int x = 0; x <= 6; ++x) {
    for (int y = 0; y <= 6; ++y) {
      const int gx = w * x / 6;
      const int gy = h * y / 6;
      out.push_back({{gx, gy + before.k},
                     {gx, gy + after.k},
                     {gx + after.m, gy},
                     {gx + before.m, gy},
                     {gx, gy + before.k}});
    }
  }
  return out;
}

gfx::Region RegionOfTriangles(const std::vector<Triangle>& triangles) {
  gfx::Region out;
  for (const Triangle& t : triangles)
    out.CombineWith(gfx::Region::FromPolygon({t.P[0], t.P[1], t.P[2], t.P[0]}), gfx::RegionOp::kOr);
  return out;
}

}  // namespace trans
