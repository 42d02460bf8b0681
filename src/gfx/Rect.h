#pragma once

namespace gfx {

// Left/Top inclusive, Right/Bottom exclusive, as every geometry routine expects.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
  constexpr bool operator==(const Rect&) const = default;
};

constexpr Rect MakeRect(int left, int top, int right, int bottom) {
  return Rect{left, top, right, bottom};
}

// Intersection; an empty result keeps no meaningful coordinates.
constexpr Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
         a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
  if (r.IsEmpty()) return Rect{};
  return r;
}

struct Point {
  int X = 0;
  int Y = 0;
  constexpr bool operator==(const Point&) const = default;
};

}  // namespace gfx
