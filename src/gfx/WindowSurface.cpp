#include "gfx/WindowSurface.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {
namespace {

// As fast as a memcpy, with the alpha set on the way. Written with SSE2 (every x86-64 has
// it): the compiler leaves the plain loop one pixel at a time at the default optimisation
// level, since dst may be src (MakeOpaque), and that runs at a third of the speed.
void CopyRowOpaque(Pixel* dst, const Pixel* src, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= count; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(p, alpha));
  }
#endif
  for (; x < count; ++x) dst[x] = src[x] | 0xFF000000u;
}

void MakeOpaque(Bitmap32& b, const Rect& r) {
  for (int y = r.Top; y < r.Bottom; ++y) {
    CopyRowOpaque(b.Row(y) + r.Left, b.Row(y) + r.Left, r.Width());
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
  const Rect from =
      Intersect(Rect{shown.Left - dx, shown.Top - dy, shown.Right - dx, shown.Bottom - dy},
                Intersect(src_rect, src.BoundsRect()));
  if (from.IsEmpty()) return Rect{};
  const int width = from.Width();
  for (int y = from.Top; y < from.Bottom; ++y) {
    CopyRowOpaque(surface.Row(y + dy) + from.Left + dx, src.Row(y) + from.Left, width);
  }
  return Rect{from.Left + dx, from.Top + dy, from.Right + dx, from.Bottom + dy};
}

Rect ShowWholeFrameOnWindowSurface(Bitmap32& surface, Bitmap32& frame) {
  if (surface.Empty() || frame.Width() != surface.Width() || frame.Height() != surface.Height())
    return CopyToWindowSurface(surface, frame.BoundsRect(), frame, frame.BoundsRect());
  surface.SwapPixels(frame);
  return surface.BoundsRect();
}

}  // namespace gfx
