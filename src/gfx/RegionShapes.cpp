// Rounded rectangles, ellipses and polygons turned into bands, with the pixel rules of the
// Windows region calls: a rounded rectangle leaves out its right column and bottom row; a
// polygon holds the pixels whose top-left corner lies inside it, left and top edges
// included, right and bottom edges excluded, so polygons sharing an edge neither overlap
// nor leave a gap.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gfx/Region.h"
#include "gfx/RegionBuilder.h"

namespace gfx {

namespace {

// Floor and ceiling of n / d for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// Pixels left out at each end of row `row` (0 .. height-1) of an ellipse width x height:
// a pixel is in when its centre lies strictly inside the ellipse.
int EllipseInset(int row, int width, int height) {
  const double rx = width / 2.0;
  const double ry = height / 2.0;
  const double dy = (row + 0.5 - ry) / ry;
  const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
  return std::max(0, static_cast<int>(std::floor(rx - half + 0.5)));
}

}  // namespace

Region Region::FromRoundRect(int left, int top, int right, int bottom, int corner_w, int corner_h) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  --right;
  --bottom;
  const int w = right - left;
  const int h = bottom - top;
  const int ew = std::min(w, std::abs(corner_w));
  const int eh = std::min(h, std::abs(corner_h));
  if (ew < 2 || eh < 2) return FromRect(Rect{left, top, right, bottom});

  RegionBuilder builder;
  std::vector<Span> span(1);
  const int corner_rows = eh / 2;
  for (int row = 0; row < h; ++row) {
    int inset = 0;
    if (row < corner_rows) {
      inset = EllipseInset(row, ew, eh);
    } else if (row >= h - corner_rows) {
      inset = EllipseInset(row - (h - eh), ew, eh);
    }
    if (left + inset >= right - inset) continue;
    span[0] = Span(left + inset, right - inset);
    builder.AddBand(top + row, top + row + 1, span);
  }
  return builder.Finish();
}

Region Region::FromEllipse(int left, int top, int right, int bottom) {
  return FromRoundRect(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

Region Region::FromPolygon(const std::vector<Point>& points) {
  struct Edge {
    int64_t x0, y0, x1, y1;
    int dir;  // +1 downwards, -1 upwards
  };
  std::vector<Edge> edges;
  int y_min = 0, y_max = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    Point a = points[i];
    Point b = points[(i + 1) % points.size()];
    if (a.Y == b.Y) continue;  // horizontal edges never cross a scanline
    int dir = 1;
    if (a.Y > b.Y) {
      std::swap(a, b);
      dir = -1;
    }
    if (edges.empty()) {
      y_min = a.Y;
      y_max = b.Y;
    }
    y_min = std::min(y_min, a.Y);
    y_max = std::max(y_max, b.Y);
    edges.push_back(Edge{a.X, a.Y, b.X, b.Y, dir});
  }
  RegionBuilder builder;
  if (edges.empty()) return builder.Finish();

  struct Crossing {
    int x;  // first pixel at or right of the edge
    int dir;
  };
  std::vector<Crossing> crossings;
  std::vector<Span> spans;
  for (int y = y_min; y < y_max; ++y) {
    crossings.clear();
    for (const Edge& e : edges) {
      if (y < e.y0 || y >= e.y1) continue;  // the top end counts, the bottom end not
      const int64_t num = e.x0 * (e.y1 - e.y0) + (y - e.y0) * (e.x1 - e.x0);
      crossings.push_back(Crossing{static_cast<int>(CeilDiv(num, e.y1 - e.y0)), e.dir});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    spans.clear();
    int winding = 0;
    for (size_t i = 0; i < crossings.size(); ++i) {
      const int before = winding;
      winding += crossings[i].dir;
      if (before == 0 && winding != 0) {
        spans.emplace_back(crossings[i].x, crossings[i].x);
      } else if (before != 0 && winding == 0) {
        spans.back().second = crossings[i].x;
        if (spans.back().first >= spans.back().second) {
          spans.pop_back();
        } else if (spans.size() > 1 && spans[spans.size() - 2].second >= spans.back().first) {
          spans[spans.size() - 2].second = spans.back().second;
          spans.pop_back();
        }
      }
    }
    builder.AddBand(y, y + 1, spans);
  }
  return builder.Finish();
}

}  // namespace gfx
