#include "slideshow/Gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QImage>
#include <QPainter>

#include "gfx/Color.h"
#include "slideshow/GradientPolygons.h"
#include "slideshow/GradientRows.h"
#include "slideshow/MulDiv.h"

namespace slideshow {

namespace {

using gfx::Pixel;
using gradient::ClampInt;
using gradient::FillPixels;
using gradient::FillSpan;
using gradient::IPoint;
using gradient::PolygonPainter;
using gradient::RowCover;
using gradient::Target;

// Colour of step i of d: each channel start + MulDiv(i, difference, d), taken as a byte.
std::vector<Pixel> Palette(int32_t start_color, int32_t end_color, int d) {
  const uint32_t c1 = gfx::ResolveColor(start_color);
  const uint32_t c2 = gfx::ResolveColor(end_color);
  const int r1 = c1 & 0xFF, g1 = (c1 >> 8) & 0xFF, b1 = (c1 >> 16) & 0xFF;
  const int dr = int(c2 & 0xFF) - r1, dg = int((c2 >> 8) & 0xFF) - g1,
            db = int((c2 >> 16) & 0xFF) - b1;
  std::vector<Pixel> out(static_cast<size_t>(d) + 1);
  for (int i = 0; i <= d; ++i) {
    out[i] = gfx::MakePixel(static_cast<uint8_t>(r1 + MulDiv(i, dr, d)),
                            static_cast<uint8_t>(g1 + MulDiv(i, dg, d)),
                            static_cast<uint8_t>(b1 + MulDiv(i, db, d)));
  }
  return out;
}

// For shapes symmetric under a half turn about the area's centre: paints the top half
// (and the middle row) and fills the bottom half with the top rows reversed. Only when the
// whole area is visible; a clipped one is painted row by row.
void PaintHalfTurnSymmetric(PolygonPainter& painter, const Target& t, int w, int h) {
  if (t.width != w || t.height != h) {
    painter.Paint(t, t.height);
    return;
  }
  const int top_rows = (h + 1) / 2;
  painter.Paint(t, top_rows);
  for (int y = top_rows; y < h; ++y) {
    const Pixel* src = t.Row(h - 1 - y);
    std::reverse_copy(src, src + w, t.Row(y));
  }
}

// Copies row 0 to every other row.
void RepeatFirstRow(const Target& t) {
  for (int y = 1; y < t.height; ++y) {
    std::memcpy(t.Row(y), t.Row(0), static_cast<size_t>(t.width) * sizeof(Pixel));
  }
}

// Keys per row or column when bands are whole rows or columns: key[k] = last band over k.
void HorizontalBands(const Target& t, int w, const std::vector<Pixel>& pal) {
  Pixel* row = t.Row(0);
  std::fill(row, row + t.width, t.background);
  for (int i = 0; i <= 255; ++i) {
    FillSpan(row, t.width, MulDiv(i, w, 256), MulDiv(i + 1, w, 256) - 1, pal[i]);
  }
  RepeatFirstRow(t);
}

void VerticalBands(const Target& t, int h, const std::vector<Pixel>& pal) {
  std::vector<int> key(t.height, -1);
  for (int i = 0; i <= 255; ++i) {
    const int top = std::max(MulDiv(i, h, 256), 0);
    const int bottom = std::min(MulDiv(i + 1, h, 256), t.height);
    for (int y = top; y < bottom; ++y) key[y] = i;
  }
  for (int y = 0; y < t.height; ++y) {
    FillPixels(t.Row(y), t.width, key[y] < 0 ? t.background : pal[key[y]]);
  }
}

// Mirrored styles: band i is line i and line size - i. n = 0 (size below 2) draws nothing:
// the colour steps of a zero denominator are meaningless.
std::vector<int> MirroredKeys(int size, int visible) {
  std::vector<int> key(visible, -1);
  const int n = size / 2;
  if (n == 0) return key;
  for (int i = 0; i <= n; ++i) {
    if (i < visible) key[i] = i;
    if (size - i >= 0 && size - i < visible) key[size - i] = i;
  }
  return key;
}

void MirroredVertical(const Target& t, int h, int32_t c1, int32_t c2) {
  const std::vector<int> key = MirroredKeys(h, t.height);
  const std::vector<Pixel> pal = Palette(c1, c2, std::max(h / 2, 0));
  for (int y = 0; y < t.height; ++y) {
    FillPixels(t.Row(y), t.width, key[y] < 0 ? t.background : pal[key[y]]);
  }
}

void MirroredHorizontal(const Target& t, int w, int32_t c1, int32_t c2) {
  const std::vector<int> key = MirroredKeys(w, t.width);
  const std::vector<Pixel> pal = Palette(c1, c2, std::max(w / 2, 0));
  Pixel* row = t.Row(0);
  for (int x = 0; x < t.width; ++x) row[x] = key[x] < 0 ? t.background : pal[key[x]];
  RepeatFirstRow(t);
}

// Rectangles shrink towards the centre, so the bands over a pixel are a prefix 0..k of
// both the column's and the row's band lists: the pixel's band is the smaller of the two
// last bands.
void Rectangular(const Target& t, int w, int h, const std::vector<Pixel>& pal) {
  struct Band {
    int lo, hi;  // [lo, hi)
  };
  std::vector<Band> xs(256), ys(256);
  double x1 = 0, y1 = 0, x2 = w, y2 = h;
  const double dx = w / 2.0 / 255.0;
  const double dy = h / 2.0 / 255.0;
  for (int i = 0; i <= 255; ++i) {
    xs[i] = Band{static_cast<int>(x1), static_cast<int>(x2)};
    ys[i] = Band{static_cast<int>(y1), static_cast<int>(y2)};
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
  }
  auto last_band = [](const std::vector<Band>& bands, int v) {
    int k = -1;
    for (int i = 0; i <= 255; ++i) {
      if (bands[i].lo <= v && v < bands[i].hi) k = i;
    }
    return k;
  };
  std::vector<Pixel> column_colors(t.width);
  for (int x = 0; x < t.width; ++x) column_colors[x] = pal[last_band(xs, x)];
  int ky = 0;
  for (int y = 0; y < t.height; ++y) {
    while (ky < 255 && ys[ky + 1].lo <= y && y < ys[ky + 1].hi) ++ky;
    while (ky > 0 && !(ys[ky].lo <= y && y < ys[ky].hi)) --ky;
    Pixel* row = t.Row(y);
    std::memcpy(row, column_colors.data(), static_cast<size_t>(t.width) * sizeof(Pixel));
    FillSpan(row, t.width, xs[ky].lo, xs[ky].hi - 1, pal[ky]);
  }
}

void Elliptic(const Target& t, int w, int h, const std::vector<Pixel>& pal) {
  struct Box {
    int64_t l, t, r, b;
  };
  std::vector<Box> boxes;
  boxes.reserve(156);
  double x1 = -w / 4.0, y1 = -h / 4.0;
  double x2 = w + w / 4.0 + 4, y2 = h + h / 4.0 + 4;
  const double dx = (w / 2.0 + w / 4.0) / 155;
  const double dy = (h / 2.0 + h / 4.0) / 155;
  for (int i = 0; i <= 155; ++i) {
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
    // Truncated toward zero; a box whose corners crossed is drawn normalised.
    int64_t l = static_cast<int64_t>(x1), r = static_cast<int64_t>(x2);
    int64_t tp = static_cast<int64_t>(y1), bt = static_cast<int64_t>(y2);
    if (l > r) std::swap(l, r);
    if (tp > bt) std::swap(tp, bt);
    boxes.push_back(Box{l, tp, r, bt});
  }
  // Per ellipse: half-extents in doubled units and the squares the exact test needs.
  struct Shape {
    int64_t sx, sy;    // l + r, t + b
    int64_t ew2, eh2;  // squared width and height
    double scale;      // ew^2 / eh^2
    bool wide;         // the exact test needs 128 bits
  };
  std::vector<Shape> shapes;
  std::vector<int> index;  // ellipses of non-zero area, in drawing order
  for (int i = 0; i <= 155; ++i) {
    const Box& e = boxes[i];
    const int64_t ew = e.r - e.l, eh = e.b - e.t;
    if (ew == 0 || eh == 0) continue;
    shapes.push_back(Shape{e.l + e.r, e.t + e.b, ew * ew, eh * eh,
                           static_cast<double>(ew * ew) / static_cast<double>(eh * eh),
                           ew * eh >= (int64_t{1} << 31)});
    index.push_back(i);
  }
  const int count = static_cast<int>(shapes.size());
  std::vector<double> estimate(count);
  RowCover cover(t.width);
  for (int y = 0; y < t.height; ++y) {
    const int64_t row2 = 2 * int64_t{y} + 1;
    // Centre inside or on the ellipse: u^2 eh^2 + v^2 ew^2 <= ew^2 eh^2 with
    // u = 2x + 1 - l - r, v = 2y + 1 - t - b; first the floating estimate of the largest u
    // for every ellipse (a loop the compiler vectorises), then the exact correction.
    for (int k = 0; k < count; ++k) {
      const double v = static_cast<double>(row2 - shapes[k].sy);
      const double room = static_cast<double>(shapes[k].eh2) - v * v;
      estimate[k] = room >= 0 ? std::sqrt(room * shapes[k].scale) : -1.0;
    }
    cover.Reset(t.Row(y));
    for (int k = count - 1; k >= 0; --k) {
      if (estimate[k] < 0) continue;
      const Shape& e = shapes[k];
      const int64_t v = row2 - e.sy;
      int64_t u = static_cast<int64_t>(estimate[k]);
      if (!e.wide) {
        const int64_t rhs = e.ew2 * (e.eh2 - v * v);
        while (u > 0 && u * u * e.eh2 > rhs) --u;
        while ((u + 1) * (u + 1) * e.eh2 <= rhs) ++u;
      } else {
        const __int128 rhs = static_cast<__int128>(e.ew2) * (e.eh2 - v * v);
        while (u > 0 && static_cast<__int128>(u * u) * e.eh2 > rhs) --u;
        while (static_cast<__int128>((u + 1) * (u + 1)) * e.eh2 <= rhs) ++u;
      }
      // |2 px + 1 - (l + r)| <= u.
      const int64_t lo_n = e.sx - u - 1, hi_n = e.sx + u - 1;
      const int64_t lo = lo_n >= 0 ? (lo_n + 1) / 2 : -((-lo_n) / 2);
      const int64_t hi = hi_n >= 0 ? hi_n / 2 : -((-hi_n + 1) / 2);
      if (lo > hi) continue;
      cover.Paint(ClampInt(lo), ClampInt(hi), pal[index[k]]);
      if (cover.Full()) break;
    }
    cover.FillRest(t.background);
  }
}

void Pinwheel(const Target& t, int w, int h, const std::vector<Pixel>& pal) {
  PolygonPainter painter;
  const IPoint m{w / 2, h / 2};
  std::vector<int64_t> xs(257), ys(257);
  for (int j = 0; j <= 256; ++j) {
    xs[j] = MulDiv(j, w, 255);
    ys[j] = MulDiv(j, h, 255);
  }
  // The four fans and their base points, in drawing order within a step.
  auto left = [&](int j) { return IPoint{0, ys[j]}; };
  auto right = [&](int j) { return IPoint{w, h - ys[j]}; };
  auto top = [&](int j) { return IPoint{xs[j], 0}; };
  auto bottom = [&](int j) { return IPoint{w - xs[j], h}; };
  struct Fan {
    int spoke0;  // index of the line M -> base point 0; spokes are consecutive
    int base;    // the edge the base points lie on
  };
  Fan fans[4];
  auto make_fan = [&](auto point) {
    Fan fan;
    fan.spoke0 = painter.AddLine(m, point(0));
    for (int j = 1; j <= 256; ++j) painter.AddLine(m, point(j));
    fan.base = painter.AddLine(point(0), point(256));
    return fan;
  };
  fans[0] = make_fan(left);
  fans[1] = make_fan(right);
  fans[2] = make_fan(top);
  fans[3] = make_fan(bottom);
  for (int i = 0; i <= 255; ++i) {
    auto add = [&](const Fan& fan, IPoint a, IPoint b) {
      const IPoint pts[3] = {m, a, b};
      // M -> a is spoke i, a -> b lies on the base line, b -> M is spoke i + 1 reversed.
      const int lines[3] = {fan.spoke0 + i, fan.base, fan.spoke0 + i + 1};
      painter.AddPolygon(pts, lines, 3, pal[i], t.height);
    };
    add(fans[0], left(i), left(i + 1));
    add(fans[1], right(i), right(i + 1));
    add(fans[2], top(i), top(i + 1));
    add(fans[3], bottom(i), bottom(i + 1));
  }
  // The colour of a pixel is that of the highest step over it, whichever fan it comes
  // from; with the centre on a whole pixel corner the fans map onto each other by a half
  // turn.
  if (w % 2 == 0 && h % 2 == 0) {
    PaintHalfTurnSymmetric(painter, t, w, h);
  } else {
    painter.Paint(t, t.height);
  }
}

void DiagonalBow(const Target& t, int w, int h, const std::vector<Pixel>& pal) {
  PolygonPainter painter;
  const IPoint b{0, h}, d{w, 0};
  for (int i = 0; i <= 255; ++i) {
    const int64_t px = MulDiv(i, w / 2, 255), py = MulDiv(i, h / 2, 255);
    const IPoint pts[4] = {{px, py}, b, {w - px, h - py}, d};
    int lines[4];
    for (int k = 0; k < 4; ++k) lines[k] = painter.AddLine(pts[k], pts[(k + 1) % 4]);
    painter.AddPolygon(pts, lines, 4, pal[i], t.height);
  }
  // Each quadrilateral maps onto itself by a half turn about the area's centre.
  PaintHalfTurnSymmetric(painter, t, w, h);
}

}  // namespace

void RenderGradient(gfx::Pixel* bits, int stride, int clip_w, int clip_h, uint8_t style,
                    int32_t start_color, int32_t end_color, int width, int height) {
  const Target t{bits, stride, std::min(clip_w, width), std::min(clip_h, height),
                 gfx::ColorToPixel(start_color)};
  if (t.width <= 0 || t.height <= 0) return;
  switch (style) {
    case kGradientHorizontal:
      HorizontalBands(t, width, Palette(start_color, end_color, 255));
      break;
    case kGradientVertical:
      VerticalBands(t, height, Palette(start_color, end_color, 255));
      break;
    case kGradientElliptic:
      Elliptic(t, width, height, Palette(start_color, end_color, 155));
      break;
    case kGradientRectangular:
      Rectangular(t, width, height, Palette(start_color, end_color, 255));
      break;
    case kGradientMirroredVertical:
      MirroredVertical(t, height, start_color, end_color);
      break;
    case kGradientMirroredHorizontal:
      MirroredHorizontal(t, width, start_color, end_color);
      break;
    case kGradientPinwheel:
      Pinwheel(t, width, height, Palette(start_color, end_color, 255));
      break;
    case kGradientDiagonalBow:
      DiagonalBow(t, width, height, Palette(start_color, end_color, 255));
      break;
    default:
      for (int y = 0; y < t.height; ++y) FillPixels(t.Row(y), t.width, t.background);
      break;
  }
}

void FillGradient(gfx::Bitmap32& canvas, uint8_t style, int32_t start_color, int32_t end_color,
                  const gfx::Rect& rect) {
  RenderGradient(canvas.Bits(), canvas.Width(), canvas.Width(), canvas.Height(), style, start_color,
                 end_color, rect.Right, rect.Bottom);
}

void FillGradient(QImage& canvas, uint8_t style, int32_t start_color, int32_t end_color,
                  const gfx::Rect& rect) {
  const int w = std::min(canvas.width(), rect.Right);
  const int h = std::min(canvas.height(), rect.Bottom);
  if (w <= 0 || h <= 0) return;
  if (canvas.format() == QImage::Format_RGB32 || canvas.format() == QImage::Format_ARGB32 ||
      canvas.format() == QImage::Format_ARGB32_Premultiplied) {
    // Opaque pixels are stored alike in these formats: render straight into the image.
    RenderGradient(reinterpret_cast<Pixel*>(canvas.bits()), canvas.bytesPerLine() / 4, w, h, style,
                   start_color, end_color, rect.Right, rect.Bottom);
    return;
  }
  gfx::Bitmap32 off_screen(w, h);
  RenderGradient(off_screen.Bits(), w, w, h, style, start_color, end_color, rect.Right,
                 rect.Bottom);
  const QImage image(reinterpret_cast<const uchar*>(off_screen.Bits()), w, h, w * 4,
                     QImage::Format_ARGB32);
  QPainter painter(&canvas);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, image);
}

}  // namespace slideshow
