#include "gfx/PixelRows.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SLIDESAVER_PIXEL_ROWS_X86 1
#endif

namespace gfx {

namespace {

std::atomic<bool>& VectorFlag() {
  static std::atomic<bool> flag{std::getenv("SLIDESAVER_SCALAR_PIXELS") == nullptr};
  return flag;
}

#if defined(__SSE2__)

// x / 255 rounded, in each 16-bit lane (x <= 255 * 255).
inline __m128i Div255x8(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16-bit lanes: each pixel's effective alpha in all four of its lanes.
inline __m128i AlphaLanes(__m128i s16, __m128i master) {
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  return Div255x8(_mm_mullo_epi16(a, master));
}

// s * a + d * (255 - a) / 255 for two pixels in 16-bit lanes, onto an opaque destination.
// The source's alpha lane holds 255, which gives a + 255 * (255 - a) / 255 = 255 there.
inline __m128i Mix(__m128i s16, __m128i d16, __m128i a) {
  const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, na)));
}

void BlendRowSse2(Pixel* dst, const Pixel* src, size_t n, uint32_t master) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i m = _mm_set1_epi16(static_cast<short>(master));
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, alpha_mask);
    // Shortcuts for blocks of four fully transparent or (at full master) opaque pixels.
    const int transparent = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero));
    if (transparent == 0xFFFF) continue;
    const bool opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha_mask)) == 0xFFFF;
    if (opaque && master == 255) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha_mask), alpha_mask)) != 0xFFFF) {
      // A destination that is not opaque needs the weighted form: rare, keep it scalar.
      BlendRowScalar(dst + i, src + i, 4, master);
      continue;
    }
    // An opaque source (a whole picture faded in) has the master as its opacity.
    const __m128i a_lo = opaque ? m : AlphaLanes(_mm_unpacklo_epi8(s, zero), m);
    const __m128i a_hi = opaque ? m : AlphaLanes(_mm_unpackhi_epi8(s, zero), m);
    const __m128i so = _mm_or_si128(s, alpha_mask);
    const __m128i lo = Mix(_mm_unpacklo_epi8(so, zero), _mm_unpacklo_epi8(d, zero), a_lo);
    const __m128i hi = Mix(_mm_unpackhi_epi8(so, zero), _mm_unpackhi_epi8(d, zero), a_hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  BlendRowScalar(dst + i, src + i, n - i, master);
}

// (a * (256 - w) + b * w + 128) >> 8 in each 16-bit lane.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w, __m128i iw) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

void LerpRowSse2(Pixel* out, const Pixel* a, const Pixel* b, size_t n, uint32_t w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i vw = _mm_set1_epi16(static_cast<short>(w));
  const __m128i viw = _mm_set1_epi16(static_cast<short>(256 - w));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), vw, viw);
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), vw, viw);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  LerpRowScalar(out + i, a + i, b + i, n - i, w);
}

void LerpGatherSse2(Pixel* out, const Pixel* row, const int* lo, const int* hi, const uint32_t* w,
                    size_t n) {
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m128i va = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[lo[i]])),
                                          _mm_cvtsi32_si128(static_cast<int>(row[lo[i + 1]])));
    const __m128i vb = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[hi[i]])),
                                          _mm_cvtsi32_si128(static_cast<int>(row[hi[i + 1]])));
    // Weights: four lanes of the first pixel's weight, four of the second's.
    const __m128i vw = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(w[i])),
                                          _mm_set1_epi16(static_cast<short>(w[i + 1])));
    const __m128i viw = _mm_sub_epi16(_mm_set1_epi16(256), vw);
    const __m128i r = Lerp16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), vw, viw);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
  }
  LerpGatherScalar(out + i, row, lo + i, hi + i, w + i, n - i);
}

#endif  // __SSE2__

constexpr Pixel kAlpha = 0xFF000000u;

#if defined(SLIDESAVER_PIXEL_ROWS_X86)

bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}

// Pixels before p's first 32-byte boundary, at most n.
size_t HeadTo32(const Pixel* p, size_t n) {
  const size_t head = ((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31) / sizeof(Pixel);
  return head < n ? head : n;
}

// A whole cache line (16 pixels) a step, written with streaming stores from dst's first
// 32-byte boundary on. The fence orders them before whatever hands the rows over.
__attribute__((target("avx2"))) void CopyRowOpaqueStreamAvx2(Pixel* dst, const Pixel* src,
                                                             size_t n) {
  size_t i = HeadTo32(dst, n);
  for (size_t k = 0; k < i; ++k) dst[k] = src[k] | kAlpha;
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  for (; i + 16 <= n; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, alpha));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, alpha));
  }
  _mm_sfence();
  for (; i < n; ++i) dst[i] = src[i] | kAlpha;
}

// Rows too short to stream (the narrow columns some wipes copy, row after row), or made
// opaque in place, go through the cache sixteen pixels a step: at four a step the loop
// itself, not the memory, set the pace. Returns the pixels done, all but fewer than eight;
// the caller finishes the row four and one at a time, as a row shorter than eight goes.
__attribute__((target("avx2"))) size_t CopyRowOpaqueAvx2(Pixel* dst, const Pixel* src, size_t n) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, alpha));
  }
  if (i + 8 <= n) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, alpha));
    i += 8;
  }
  return i;
}

// Eight gathered pixels to their place: streamed past the cache on rows long enough to
// have been aligned for it, stored plainly otherwise.
template <bool kStream>
__attribute__((target("avx2"))) inline void Store8(Pixel* out, __m256i p) {
  if constexpr (kStream) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), p);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), p);
  }
}

// The pixels a gather's eight-wide steps left over, after its streamed stores are ordered.
template <bool kStream>
inline void FinishGather(Pixel* out, const Pixel* row, const int* index, size_t i, size_t n) {
  if constexpr (kStream) _mm_sfence();
  for (; i < n; ++i) out[i] = row[index[i]] | kAlpha;
}

// Eight pixels a step by the processor's gather. The unaligned head and the tail go one
// by one.
template <bool kStream>
__attribute__((target("avx2"))) void GatherRowOpaqueAvx2(Pixel* out, const Pixel* row,
                                                         const int* index, size_t n) {
  size_t i = kStream ? HeadTo32(out, n) : 0;
  for (size_t k = 0; k < i; ++k) out[k] = row[index[k]] | kAlpha;
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  const int* base = reinterpret_cast<const int*>(row);
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
    const __m256i p = _mm256_or_si256(_mm256_i32gather_epi32(base, at, 4), alpha);
    Store8<kStream>(out + i, p);
  }
  FinishGather<kStream>(out, row, index, i, n);
}

// Eight outputs whose sources lie within 32 pixels of the first (a shrink by up to four,
// or any enlargement) are picked from up to four loads by permutes; wider spread ones, or
// ones whose loads would reach past the row, go by the gather.
template <bool kStream>
__attribute__((target("avx2"))) void GatherRisingRowOpaqueAvx2(Pixel* out, const Pixel* row,
                                                               size_t row_width, const int* index,
                                                               size_t n) {
  size_t i = kStream ? HeadTo32(out, n) : 0;
  for (size_t k = 0; k < i; ++k) out[k] = row[index[k]] | kAlpha;
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  const __m256i c7 = _mm256_set1_epi32(7);
  const __m256i c15 = _mm256_set1_epi32(15);
  const __m256i c23 = _mm256_set1_epi32(23);
  const int* base = reinterpret_cast<const int*>(row);
  const int64_t width = static_cast<int64_t>(row_width);
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
    const int first = index[i];
    const int span = index[i + 7] - first;
    const __m256i rel = _mm256_sub_epi32(at, _mm256_set1_epi32(first));
    __m256i p;
    // permutevar8x32 takes the low three bits of rel: each load serves its eight pixels.
    if (span < 16 && first + int64_t{16} <= width) {
      const __m256i p0 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)), rel);
      const __m256i p1 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8)), rel);
      p = _mm256_blendv_epi8(p0, p1, _mm256_cmpgt_epi32(rel, c7));
    } else if (span < 32 && first + int64_t{32} <= width) {
      const __m256i p0 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)), rel);
      const __m256i p1 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8)), rel);
      const __m256i p2 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 16)), rel);
      const __m256i p3 = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 24)), rel);
      const __m256i lo = _mm256_blendv_epi8(p0, p1, _mm256_cmpgt_epi32(rel, c7));
      const __m256i hi = _mm256_blendv_epi8(p2, p3, _mm256_cmpgt_epi32(rel, c23));
      p = _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(rel, c15));
    } else {
      p = _mm256_i32gather_epi32(base, at, 4);
    }
    p = _mm256_or_si256(p, alpha);
    Store8<kStream>(out + i, p);
  }
  FinishGather<kStream>(out, row, index, i, n);
}

#endif  // SLIDESAVER_PIXEL_ROWS_X86

}  // namespace

// As fast as a memcpy, with the alpha set on the way: AVX2 where the processor has it,
// otherwise SSE2 (every x86-64 has it). The compiler leaves the plain loop one pixel at a
// time at the default optimisation level, since dst may be src, and that runs at a third
// of the speed.
void CopyRowOpaque(Pixel* dst, const Pixel* src, size_t n) {
  size_t x = 0;
#if defined(SLIDESAVER_PIXEL_ROWS_X86)
  if (VectorPixelsEnabled() && HasAvx2()) {
    if (n >= kStreamRowPixels && dst != src) return CopyRowOpaqueStreamAvx2(dst, src, n);
    x = CopyRowOpaqueAvx2(dst, src, n);
  }
#endif
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(p, alpha));
  }
#endif
  for (; x < n; ++x) dst[x] = src[x] | kAlpha;
}

void GatherRowOpaqueScalar(Pixel* out, const Pixel* row, const int* index, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = row[index[i]] | kAlpha;
}

void GatherRowOpaque(Pixel* out, const Pixel* row, const int* index, size_t n) {
#if defined(SLIDESAVER_PIXEL_ROWS_X86)
  if (VectorPixelsEnabled() && HasAvx2()) {
    if (n >= kStreamRowPixels) return GatherRowOpaqueAvx2<true>(out, row, index, n);
    return GatherRowOpaqueAvx2<false>(out, row, index, n);
  }
#endif
  GatherRowOpaqueScalar(out, row, index, n);
}

void GatherRisingRowOpaque(Pixel* out, const Pixel* row, size_t row_width, const int* index,
                           size_t n) {
#if defined(SLIDESAVER_PIXEL_ROWS_X86)
  if (VectorPixelsEnabled() && HasAvx2()) {
    if (n >= kStreamRowPixels)
      return GatherRisingRowOpaqueAvx2<true>(out, row, row_width, index, n);
    return GatherRisingRowOpaqueAvx2<false>(out, row, row_width, index, n);
  }
#endif
  (void)row_width;
  GatherRowOpaqueScalar(out, row, index, n);
}

bool VectorPixelsEnabled() { return VectorFlag().load(std::memory_order_relaxed); }
void SetVectorPixelsEnabled(bool on) { VectorFlag().store(on, std::memory_order_relaxed); }

void BlendRowScalar(Pixel* dst, const Pixel* src, size_t n, uint32_t master) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(src[i], dst[i], master);
}

void LerpRowScalar(Pixel* out, const Pixel* a, const Pixel* b, size_t n, uint32_t w) {
  for (size_t i = 0; i < n; ++i) out[i] = LerpPixel(a[i], b[i], w);
}

void LerpGatherScalar(Pixel* out, const Pixel* row, const int* lo, const int* hi, const uint32_t* w,
                      size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = LerpPixel(row[lo[i]], row[hi[i]], w[i]);
}

void BlendRow(Pixel* dst, const Pixel* src, size_t n, uint32_t master) {
#if defined(__SSE2__)
  if (VectorPixelsEnabled()) return BlendRowSse2(dst, src, n, master);
#endif
  BlendRowScalar(dst, src, n, master);
}

void LerpRow(Pixel* out, const Pixel* a, const Pixel* b, size_t n, uint32_t w) {
#if defined(__SSE2__)
  if (VectorPixelsEnabled()) return LerpRowSse2(out, a, b, n, w);
#endif
  LerpRowScalar(out, a, b, n, w);
}

void LerpGather(Pixel* out, const Pixel* row, const int* lo, const int* hi, const uint32_t* w,
                size_t n) {
#if defined(__SSE2__)
  if (VectorPixelsEnabled()) return LerpGatherSse2(out, row, lo, hi, w, n);
#endif
  LerpGatherScalar(out, row, lo, hi, w, n);
}

}  // namespace gfx
