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

// One pixel of the blend: colour = s * a + d * (1 - a) with a = EffectiveAlpha; the
// destination's alpha is composed "over" (an opaque destination stays opaque).
constexpr Pixel BlendPixel(Pixel s, Pixel d, uint32_t master) {
  const uint32_t a = EffectiveAlpha(s >> 24, master);
  const uint32_t na = 255 - a;
  const uint32_t r = Div255(((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na);
  const uint32_t g = Div255(((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na);
  const uint32_t b = Div255((s & 0xFF) * a + (d & 0xFF) * na);
  const uint32_t oa = a + Div255((d >> 24) * na);
  return (oa << 24) | (r << 16) | (g << 8) | b;
}

// dst[i] := BlendPixel(src[i], dst[i], master) for n pixels.
void BlendRow(Pixel* dst, const Pixel* src, size_t n, uint32_t master);
// The portable reference of BlendRow; tests compare the fast path against it.
void BlendRowScalar(Pixel* dst, const Pixel* src, size_t n, uint32_t master);

// Whether BlendRow uses its vector path (false when SLIDESAVER_SCALAR_PIXELS is set).
bool VectorPixelsEnabled();
void SetVectorPixelsEnabled(bool on);  // tests cover both paths

}  // namespace gfx
