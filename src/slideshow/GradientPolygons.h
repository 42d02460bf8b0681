#pragma once

// Convex polygons of a gradient (three or four corners on integer points) painted in order
// over one another, exactly: a pixel belongs to a polygon when its centre lies inside it or
// on its outline, and two polygons that share an edge share it to the pixel.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "slideshow/GradientRows.h"

namespace slideshow::gradient {

inline constexpr int kNoLimit = INT_MAX;

struct IPoint {
  int64_t x;
  int64_t y;
};

// A line through two integer points; E(px, y) = a (2 px + 1) + b (2 y + 1) + c is twice
// the cross product (q - p) x (centre - p) for the pixel centre (px + 0.5, y + 0.5).
struct Line {
  IPoint p, q;
  int64_t a, b, c;
  double inv_d;  // 1 / |2a|
  // For a != 0 the boundary is t(y) = n(y) / d with d = |2a| > 0 and n linear in y;
  // fq = floor(t), fr = n - fq d are stepped from row to row without dividing.
  int64_t d = 0, dq = 0, dr = 0;
  int64_t fq = 0, fr = 0;
  // Per-row result: pixel ranges where E >= 0 and where E <= 0.
  int stamp = -2;
  int ge_lo, ge_hi, le_lo, le_hi;
};

struct EdgeRef {
  int line;
  int sign;  // the polygon needs sign * E >= 0
  // Rows whose centre lies strictly within the edge's vertical extent. Within the polygon's
  // rows exactly two edges of a convex polygon cross a row, and their half-planes alone
  // give the polygon's span there; horizontal edges cross none.
  int row_lo, row_hi;
};

struct Polygon {
  EdgeRef edges[4];
  int edge_count;
  int row_lo, row_hi;
  Pixel color;
};

// floor(n / d) for d > 0, exactly: a floating estimate corrected in integers.
inline int64_t FloorDiv(int64_t n, int64_t d, double inv_d) {
  int64_t q = static_cast<int64_t>(static_cast<double>(n) * inv_d);
  while (q * d > n) --q;
  while ((q + 1) * d <= n) ++q;
  return q;
}

inline int ClampInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kNoLimit, kNoLimit));
}

class PolygonPainter {
 public:
  int AddLine(IPoint p, IPoint q) {
    Line l;
    l.p = p;
    l.q = q;
    l.a = -(q.y - p.y);
    l.b = q.x - p.x;
    l.c = -2 * p.y * (q.x - p.x) + 2 * p.x * (q.y - p.y);
    l.inv_d = l.a != 0 ? 1.0 / static_cast<double>(2 * std::abs(l.a)) : 0.0;
    if (l.a != 0) {
      l.d = 2 * std::abs(l.a);
      const int64_t dn = l.a > 0 ? -2 * l.b : 2 * l.b;  // n(y + 1) - n(y)
      l.dq = FloorDiv(dn, l.d, l.inv_d);
      l.dr = dn - l.dq * l.d;
    }
    lines_.push_back(l);
    return static_cast<int>(lines_.size()) - 1;
  }

  // A convex polygon (3 or 4 points) whose edge k runs from pts[k] to pts[k + 1] along
  // line lines[k]. Polygons of zero area cover nothing and are dropped.
  void AddPolygon(const IPoint* pts, const int* lines, int n, Pixel color, int rows) {
    int64_t area2 = 0;
    int64_t ymin = pts[0].y, ymax = pts[0].y;
    for (int k = 0; k < n; ++k) {
      const IPoint& p = pts[k];
      const IPoint& q = pts[(k + 1) % n];
      area2 += p.x * q.y - q.x * p.y;
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
    if (area2 == 0) return;
    const int orientation = area2 > 0 ? 1 : -1;
    Polygon poly;
    poly.edge_count = n;
    poly.color = color;
    // Rows whose centre y + 0.5 lies within [ymin, ymax].
    poly.row_lo = ClampInt(std::max<int64_t>(ymin, 0));
    poly.row_hi = ClampInt(std::min<int64_t>(ymax - 1, rows - 1));
    for (int k = 0; k < n; ++k) {
      const IPoint& p = pts[k];
      const IPoint& q = pts[(k + 1) % n];
      const Line& l = lines_[lines[k]];
      const int64_t dot = (q.x - p.x) * (l.q.x - l.p.x) + (q.y - p.y) * (l.q.y - l.p.y);
      const int64_t top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
      poly.edges[k] = EdgeRef{lines[k], dot >= 0 ? orientation : -orientation,
                              ClampInt(std::max<int64_t>(top, 0)),
                              ClampInt(std::min<int64_t>(bottom - 1, rows - 1))};
    }
    polygons_.push_back(poly);
  }

  // Paints rows 0 .. rows - 1.
  void Paint(const Target& t, int rows) {
    RowCover cover(t.width);
    for (int y = 0; y < rows; ++y) {
      cover.Reset(t.Row(y));
      for (auto it = polygons_.rbegin(); it != polygons_.rend(); ++it) {
        const Polygon& poly = *it;
        if (y < poly.row_lo || y > poly.row_hi) continue;
        int lo = 0, hi = t.width - 1;
        for (int k = 0; k < poly.edge_count && lo <= hi; ++k) {
          if (y < poly.edges[k].row_lo || y > poly.edges[k].row_hi) continue;
          const Line& l = RowBounds(poly.edges[k].line, y);
          if (poly.edges[k].sign > 0) {
            lo = std::max(lo, l.ge_lo);
            hi = std::min(hi, l.ge_hi);
          } else {
            lo = std::max(lo, l.le_lo);
            hi = std::min(hi, l.le_hi);
          }
        }
        if (lo > hi) continue;
        cover.Paint(lo, hi, poly.color);
        if (cover.Full()) break;
      }
      cover.FillRest(t.background);
    }
  }

 private:
  const Line& RowBounds(int index, int y) {
    Line& l = lines_[index];
    if (l.stamp == y) return l;
    if (l.a == 0) {
      l.stamp = y;
      const int64_t rest = l.b * (2 * int64_t{y} + 1) + l.c;
      l.ge_lo = rest >= 0 ? -kNoLimit : kNoLimit;
      l.ge_hi = kNoLimit;
      l.le_lo = rest <= 0 ? -kNoLimit : kNoLimit;
      l.le_hi = kNoLimit;
      return l;
    }
    if (l.stamp == y - 1) {
      l.fr += l.dr;
      l.fq += l.dq;
      if (l.fr >= l.d) {
        l.fr -= l.d;
        ++l.fq;
      }
    } else {
      // E >= 0  <=>  a (2 px + 1) >= -rest  <=>  px >= t (a > 0) or px <= t (a < 0), with
      // t = (-rest - a) / (2 a).
      const int64_t rest = l.b * (2 * int64_t{y} + 1) + l.c;
      const int64_t n = l.a > 0 ? -rest - l.a : rest + l.a;
      l.fq = FloorDiv(n, l.d, l.inv_d);
      l.fr = n - l.fq * l.d;
    }
    l.stamp = y;
    const int fl = ClampInt(l.fq);
    const int ce = ClampInt(l.fq + (l.fr != 0 ? 1 : 0));
    if (l.a > 0) {
      l.ge_lo = ce;
      l.ge_hi = kNoLimit;
      l.le_lo = -kNoLimit;
      l.le_hi = fl;
    } else {
      l.ge_lo = -kNoLimit;
      l.ge_hi = fl;
      l.le_lo = ce;
      l.le_hi = kNoLimit;
    }
    return l;
  }

  std::vector<Line> lines_;
  std::vector<Polygon> polygons_;
};

}  // namespace slideshow::gradient
