#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/Color.h"

namespace gfx {

// Row kernels shared by the bitmap's draw paths. Callers clip first; these walk whole
// rows with no bounds checks.

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
constexpr uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Effective opacity of a source pixel of alpha sa drawn with master opacity m.
constexpr uint32_t EffectiveAlpha(uint32_t sa, uint32_t m) { return Div255(sa * m); }

// One pixel of the blend, with a = EffectiveAlpha. Onto an opaque destination (the
// frames the effects compose) the colour is s * a + d * (1 - a). Onto a destination that
// is itself partly transparent (a layer being built) the colours are weighted by their
// own opacities, so a picture drawn onto a transparent layer keeps its colours instead of
// being darkened towards the layer's black. The alpha is composed "over" in both cases.
constexpr Pixel BlendPixel(Pixel s, Pixel d, uint32_t master) {
  const uint32_t a = EffectiveAlpha(s >> 24, master);
  const uint32_t da = d >> 24;
  const uint32_t na = 255 - a;
  if (da == 255 || a == 0) {
    const uint32_t r = Div255(((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na);
    const uint32_t g = Div255(((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na);
    const uint32_t b = Div255((s & 0xFF) * a + (d & 0xFF) * na);
    const uint32_t oa = a + Div255(da * na);
    return (oa << 24) | (r << 16) | (g << 8) | b;
  }
  const uint32_t ws = a * 255;  // weights scaled by 255
  const uint32_t wd = da * na;
  const uint32_t total = ws + wd;
  const uint32_t half = total / 2;
  const uint32_t r = (((s >> 16) & 0xFF) * ws + ((d >> 16) & 0xFF) * wd + half) / total;
  const uint32_t g = (((s >> 8) & 0xFF) * ws + ((d >> 8) & 0xFF) * wd + half) / total;
  const uint32_t b = ((s & 0xFF) * ws + (d & 0xFF) * wd + half) / total;
  return (Div255(total) << 24) | (r << 16) | (g << 8) | b;
}

// a + (b - a) * w / 256 per channel, rounded; w in 0..256.
constexpr Pixel LerpPixel(Pixel a, Pixel b, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t rb = ((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8;
  const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u;
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// dst[i] := BlendPixel(src[i], dst[i], master) for n pixels.
void BlendRow(Pixel* dst, const Pixel* src, size_t n, uint32_t master);
// The portable reference of BlendRow; tests compare the fast path against it.
void BlendRowScalar(Pixel* dst, const Pixel* src, size_t n, uint32_t master);

// out[i] := LerpPixel(a[i], b[i], w): one weight for the whole row.
void LerpRow(Pixel* out, const Pixel* a, const Pixel* b, size_t n, uint32_t w);
void LerpRowScalar(Pixel* out, const Pixel* a, const Pixel* b, size_t n, uint32_t w);

// out[i] := LerpPixel(row[lo[i]], row[hi[i]], w[i]): horizontal resampling of one row.
void LerpGather(Pixel* out, const Pixel* row, const int* lo, const int* hi, const uint32_t* w,
                size_t n);
void LerpGatherScalar(Pixel* out, const Pixel* row, const int* lo, const int* hi, const uint32_t* w,
                      size_t n);

// Rows of at least this many pixels are written by the kernels below with streaming
// stores, past the caches: a 4K frame's copy or stretch writes 33 MB, far more than any
// cache keeps, and fetching each line before overwriting it would add a third to the
// memory traffic. Shorter rows (a small rectangle that is painted right after) stay cached.
inline constexpr size_t kStreamRowPixels = 1024;

// dst[i] := src[i] with alpha 255, for n pixels; dst may be src (then never streamed).
void CopyRowOpaque(Pixel* dst, const Pixel* src, size_t n);

// out[i] := row[index[i]] with alpha 255: a row of the nearest stretch, made opaque as it is
// written. out must not overlap row.
void GatherRowOpaque(Pixel* out, const Pixel* row, const int* index, size_t n);
void GatherRowOpaqueScalar(Pixel* out, const Pixel* row, const int* index, size_t n);

// GatherRowOpaque for an index that never falls (a stretch's column table), reading
// nothing at or past row[row_width]: where eight outputs come from a few neighbouring
// pixels they are picked from whole loads, far quicker than the processor's gather.
void GatherRisingRowOpaque(Pixel* out, const Pixel* row, size_t row_width, const int* index,
                           size_t n);

// Whether the row kernels use their vector paths (false when SLIDESAVER_SCALAR_PIXELS is set).
bool VectorPixelsEnabled();
void SetVectorPixelsEnabled(bool on);  // tests cover both paths

}  // namespace gfx
