#include "display/WindowSurface.h"

#include <cstddef>

#include "gfx/PixelRows.h"
#include "gfx/RowBands.h"

namespace display {

using gfx::Bitmap32;
using gfx::Pixel;
using gfx::Rect;
using gfx::StretchFilter;
namespace {

void MakeOpaque(Bitmap32& b, const Rect& r) {
  gfx::ForEachRowBand(r.Height(), static_cast<size_t>(r.Width()), [&](int first, int end) {
    for (int y = r.Top + first; y < r.Top + end; ++y)
      gfx::CopyRowOpaque(b.Row(y) + r.Left, b.Row(y) + r.Left, r.Width());
  });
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
  const Rect from =
      Intersect(Rect{shown.Left - dx, shown.Top - dy, shown.Right - dx, shown.Bottom - dy},
                Intersect(src_rect, src.BoundsRect()));
  if (from.IsEmpty()) return Rect{};
  const int width = from.Width();
  // Whole frames come this way every frame of the wipes that compose in Scratch.
  gfx::ForEachRowBand(from.Height(), static_cast<size_t>(width), [&](int first, int end) {
    for (int y = from.Top + first; y < from.Top + end; ++y)
      gfx::CopyRowOpaque(surface.Row(y + dy) + from.Left + dx, src.Row(y) + from.Left, width);
  });
  return Rect{from.Left + dx, from.Top + dy, from.Right + dx, from.Bottom + dy};
}

Rect ShowWholeFrameOnWindowSurface(Bitmap32& surface, Bitmap32& frame) {
  if (surface.Empty() || frame.Width() != surface.Width() || frame.Height() != surface.Height())
    return CopyToWindowSurface(surface, frame.BoundsRect(), frame, frame.BoundsRect());
  surface.SwapPixels(frame);
  return surface.BoundsRect();
}

Rect StretchOntoWindowSurface(Bitmap32& surface, const Rect& dst_rect, const Bitmap32& src,
                              const Rect& src_rect, StretchFilter filter, Bitmap32& via) {
  const bool same_size = via.Width() == surface.Width() && via.Height() == surface.Height();
  // A source rect that is empty or reaches outside its bitmap leaves some of via unwritten,
  // and those pixels are copied as via holds them: only the detour gives that picture.
  if (!same_size || src_rect.IsEmpty() || Intersect(src_rect, src.BoundsRect()) != src_rect) {
    via.StretchCopy(dst_rect, src_rect, src, filter);
    const Rect shown = Intersect(dst_rect, via.BoundsRect());
    return CopyToWindowSurface(surface, shown, via, shown);
  }
  const Rect shown = Intersect(dst_rect, surface.BoundsRect());
  if (shown.IsEmpty()) return Rect{};
  surface.StretchCopyOpaque(dst_rect, src_rect, src, filter);
  return shown;
}

}  // namespace display
