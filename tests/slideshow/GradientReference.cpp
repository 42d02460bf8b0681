/*
 * Paints a reference gradient for each style as a run of bands, each in a brush colour stepped
 * from the start colour toward the end colour, later bands painting over earlier ones. RefCanvas
 * clips every shape to the bitmap and decides coverage by testing each pixel's centre.
 */
#include "slideshow/GradientReference.h"

#include <algorithm>
#include <vector>

#include "gfx/Color.h"
#include "slideshow/Gradient.h"
#include "slideshow/MulDiv.h"

namespace slideshow::testing {

namespace {

// 64-bit coordinates keep the products in the polygon edge test from overflowing.
struct P {
  int64_t x;
  int64_t y;
};

class RefCanvas {
 public:
  RefCanvas(int w, int h, gfx::Pixel background) : bm_(w, h) { bm_.Clear(background); }

  // Each channel is start + i·delta/d, so i = 0 gives the start colour and i = d the end colour.
  void Brush(int32_t r1, int32_t g1, int32_t b1, int dr, int dg, int db, int i, int d) {
    brush_ = gfx::MakePixel(static_cast<uint8_t>(r1 + MulDiv(i, dr, d)),
                            static_cast<uint8_t>(g1 + MulDiv(i, dg, d)),
                            static_cast<uint8_t>(b1 + MulDiv(i, db, d)));
  }

  // The rectangle is half-open, covering columns l to r-1 and rows t to b-1, and paints nothing
  // when r <= l or b <= t.
  void FillRect(int64_t l, int64_t t, int64_t r, int64_t b) {
    for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(b, bm_.Height()); ++y) {
      for (int64_t x = std::max<int64_t>(l, 0); x < std::min<int64_t>(r, bm_.Width()); ++x) {
        bm_.SetPixel(int(x), int(y), brush_);
      }
    }
  }

  void Ellipse(int64_t l, int64_t t, int64_t r, int64_t b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const __int128 w = r - l, h = b - t;
    if (w == 0 || h == 0) return;
    const int y0 = int(std::max<int64_t>(t, 0)), y1 = int(std::min<int64_t>(b, bm_.Height()));
    const int x0 = int(std::max<int64_t>(l, 0)), x1 = int(std::min<int64_t>(r, bm_.Width()));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // Doubled coordinates keep the test exact: the pixel is inside when (u/w)² + (v/h)² <= 1.
        // For 0, 0, 4, 4, pixel (1,1) gives 16 + 16 <= 256 and is inside, while pixel (0,0) gives
        // 288 and is outside.
        const __int128 u = 2 * x + 1 - l - r, v = 2 * y + 1 - t - b;
        if (u * u * h * h + v * v * w * w <= w * w * h * h) bm_.SetPixel(x, y, brush_);
      }
    }
  }

  void Polygon(std::vector<P> pts) {
    const size_t n = pts.size();
    int64_t area2 = 0;
    for (size_t k = 0; k < n; ++k) {
      // This is twice the signed area: its sign tells the vertex order, and zero (collinear
      // points) paints nothing.
      area2 += pts[k].x * pts[(k + 1) % n].y - pts[(k + 1) % n].x * pts[k].y;
    }
    if (area2 == 0) return;
    int64_t ymin = pts[0].y, ymax = pts[0].y, xmin = pts[0].x, xmax = pts[0].x;
    for (const P& p : pts) {
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
    // Only the bounding box can hold centres of the polygon.
    const int y0 = int(std::max<int64_t>(ymin - 1, 0)),
              y1 = int(std::min<int64_t>(ymax + 1, bm_.Height()));
    const int x0 = int(std::max<int64_t>(xmin - 1, 0)),
              x1 = int(std::min<int64_t>(xmax + 1, bm_.Width()));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        bool inside = true;
        for (size_t k = 0; k < n && inside; ++k) {
          const P& a = pts[k];
          const P& b = pts[(k + 1) % n];
          // Twice the cross product (b - a) x (centre - a).
          const int64_t e =
              (b.x - a.x) * (2 * y + 1 - 2 * a.y) - (b.y - a.y) * (2 * x + 1 - 2 * a.x);
          // A centre counts when it lies on or on the inner side of every edge, which decides
          // coverage for convex polygons.
          inside = area2 > 0 ? e >= 0 : e <= 0;
        }
        if (inside) bm_.SetPixel(x, y, brush_);
      }
    }
  }

  gfx::Bitmap32 Take() { return std::move(bm_); }

 private:
  gfx::Bitmap32 bm_;
  gfx::Pixel brush_ = 0;
};

}  // namespace

gfx::Bitmap32 ReferenceGradient(uint8_t style, int32_t start_color, int32_t end_color, int w,
                                int h) {
  // Red is taken from the low byte, then green, then blue.
  const uint32_t c1 = gfx::ResolveColor(start_color), c2 = gfx::ResolveColor(end_color);
  const int r1 = c1 & 0xFF, g1 = (c1 >> 8) & 0xFF, b1 = (c1 >> 16) & 0xFF;
  const int dr = int(c2 & 0xFF) - r1, dg = int((c2 >> 8) & 0xFF) - g1,
            db = int((c2 >> 16) & 0xFF) - b1;
  // The background is the start colour, which is also all that an unknown style leaves.
  RefCanvas c(w, h, gfx::ColorToPixel(start_color));
  auto brush = [&](int i, int d) { c.Brush(r1, g1, b1, dr, dg, db, i, d); };
  switch (style) {
    case 0:
      for (int i = 0; i <= 255; ++i) {
        brush(i, 255);
        // Band i covers x from i·w/256 to (i+1)·w/256 in colour i/255; for w = 512, band 1 covers
        // x 2 and 3.
        c.FillRect(MulDiv(i, w, 256), 0, MulDiv(i + 1, w, 256), h);
      }
      break;
    case 1:
      for (int i = 0; i <= 255; ++i) {
        brush(i, 255);
        c.FillRect(0, MulDiv(i, h, 256), w, MulDiv(i + 1, h, 256));
      }
      break;
    case 2: {
      double x1 = -w / 4.0, y1 = -h / 4.0, x2 = w + w / 4.0 + 4, y2 = h + h / 4.0 + 4;
      const double dx = (w / 2.0 + w / 4.0) / 155, dy = (h / 2.0 + h / 4.0) / 155;
      for (int i = 0; i <= 155; ++i) {
        // Every edge moves in before drawing, starting a quarter outside the picture, so the left
        // edge reaches w/2 at i = 154 while the right edge stays 4 further out.
        x1 += dx;
        x2 -= dx;
        y1 += dy;
        y2 -= dy;
        brush(i, 155);
        c.Ellipse(int64_t(x1), int64_t(y1), int64_t(x2), int64_t(y2));
      }
      break;
    }
    case 3: {
      double x1 = 0, y1 = 0, x2 = w, y2 = h;
      const double dx = w / 2.0 / 255, dy = h / 2.0 / 255;
      for (int i = 0; i <= 255; ++i) {
        brush(i, 255);
        c.FillRect(int64_t(x1), int64_t(y1), int64_t(x2), int64_t(y2));
        x1 += dx;
        x2 -= dx;
        y1 += dy;
        y2 -= dy;
      }
      break;
    }
    case 4: {
      const int n = h / 2;
      for (int i = 0; n > 0 && i <= n; ++i) {
        // Rows move in from the top and bottom. For h = 10, n = 5, so row 5 gets the end colour
        // last; row h lies off the bitmap and is clipped.
        brush(i, n);
        c.FillRect(0, i, w, i + 1);
        c.FillRect(0, h - i, w, h - i + 1);
      }
      break;
    }
    case 5: {
      const int n = w / 2;
      for (int i = 0; n > 0 && i <= n; ++i) {
        brush(i, n);
        c.FillRect(i, 0, i + 1, h);
        c.FillRect(w - i, 0, w - i + 1, h);
      }
      break;
    }
    case 10: {
      const P m{w / 2, h / 2};
      for (int i = 0; i <= 255; ++i) {
        // Four fans of triangles run from the centre, each step taking one slice of every edge;
        // dividing by 255 makes the last slice reach past the edge.
        const int64_t x1 = MulDiv(i, w, 255), x2 = MulDiv(i + 1, w, 255);
        const int64_t y1 = MulDiv(i, h, 255), y2 = MulDiv(i + 1, h, 255);
        brush(i, 255);
        c.Polygon({m, {0, y1}, {0, y2}});
        c.Polygon({m, {w, h - y1}, {w, h - y2}});
        c.Polygon({m, {x1, 0}, {x2, 0}});
        c.Polygon({m, {w - x1, h}, {w - x2, h}});
      }
      break;
    }
    case 12:
      for (int i = 0; i <= 255; ++i) {
        const int64_t px = MulDiv(i, w / 2, 255), py = MulDiv(i, h / 2, 255);
        brush(i, 255);
        // Corners (0, h) and (w, 0) stay put while the other two move from the picture's corners
        // toward its centre.
        c.Polygon({{px, py}, {0, h}, {w - px, h - py}, {w, 0}});
      }
      break;
    default:
      break;
  }
  return c.Take();
}

}  // namespace slideshow::testing
