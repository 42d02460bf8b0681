#include "trans/FadeRows.h"

#include "gfx/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trans {

namespace {

constexpr gfx::Pixel kAlpha = 0xFF000000u;

#if defined(__SSE2__)

// x / 255 rounded in each 16-bit lane, as the bitmap's blend rounds (x <= 255 * 255).
inline __m128i Div255x8(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

void CrossfadeRowSse2(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over,
                      size_t n, uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vna = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // Opaque inputs make the alpha lanes 255 * a + 255 * (255 - a), which gives 255.
    const __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i)), alpha);
    const __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)), alpha);
    const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), va),
                                              _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), vna)));
    const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), va),
                                              _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), vna)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  CrossfadeRowScalar(dst + i, under + i, over + i, n - i, a);
}

void FadeToBlackRowSse2(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), va));
    const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), va));
    // Over opaque black the result is opaque whatever a is.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
  }
  FadeToBlackRowScalar(dst + i, src + i, n - i, a);
}

#endif  // __SSE2__

}  // namespace

void CrossfadeRowScalar(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over,
                        size_t n, uint32_t a) {
  for (size_t i = 0; i < n; ++i) dst[i] = gfx::BlendPixel(over[i] | kAlpha, under[i] | kAlpha, a);
}

void FadeToBlackRowScalar(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a) {
  for (size_t i = 0; i < n; ++i) dst[i] = gfx::BlendPixel(src[i] | kAlpha, kAlpha, a);
}

void CrossfadeRow(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over, size_t n,
                  uint32_t a) {
#if defined(__SSE2__)
  if (gfx::VectorPixelsEnabled()) return CrossfadeRowSse2(dst, under, over, n, a);
#endif
  CrossfadeRowScalar(dst, under, over, n, a);
}

void FadeToBlackRow(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a) {
#if defined(__SSE2__)
  if (gfx::VectorPixelsEnabled()) return FadeToBlackRowSse2(dst, src, n, a);
#endif
  FadeToBlackRowScalar(dst, src, n, a);
}

}  // namespace trans
