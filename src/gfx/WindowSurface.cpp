#include "gfx/WindowSurface.h"

#include <cstddef>

namespace gfx {
namespace {

// A plain loop the compiler vectorises: as fast as a memcpy, with the alpha set on the way.
void CopyRowOpaque(Pixel* dst, const Pixel* src, int count) {
  for (int x = 0; x < count; ++x) dst[x] = src[x] | 0xFF000000u;
}

void MakeOpaque(Bitmap32& b, const Rect& r) {
  for (int y = r.Top; y < r.Bottom; ++y) {
    Pixel* row = b.Row(y);
    for (int x = r.Left; x < r.Right; ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace

Rect CopyToWindowSurface(Bitmap32& surface, const Rect& dst_rect, const Bitmap32& src,
                         const Rect& src_rect) {
  const Rect shown = Intersect(dst_rect, surface.BoundsRect());
  if (shown.IsEmpty() || src_rect.IsEmpty()) return Rect{};
  if (dst_rect.Width() != src_rect.Width() || dst_rect.Height() != src_rect.Height()) {
    surface.StretchCopy(dst_rect, src_rect, src, StretchFilter::kNearest);
    MakeOpaque(surface, shown);
    return shown;
  }
  // Unscaled: clip the source side too (a source rect may reach beyond its bitmap).
  const int dx = dst_rect.Left - src_rect.Left;
  const int dy = dst_rect.Top - src_rect.Top;
  const Rect from = Intersect(Rect{shown.Left - dx, shown.Top - dy, shown.Right - dx,
                                   shown.Bottom - dy},
                              Intersect(src_rect, src.BoundsRect()));
  if (from.IsEmpty()) return Rect{};
  const int width = from.Width();
  for (int y = from.Top; y < from.Bottom; ++y) {
    CopyRowOpaque(surface.Row(y + dy) + from.Left + dx, src.Row(y) + from.Left, width);
  }
  return Rect{from.Left + dx, from.Top + dy, from.Right + dx, from.Bottom + dy};
}

}  // namespace gfx
