/*
 * Blends whole rows of 32-bit pixels for the crossfade and fade-to-black transitions, with a
 * portable loop and, on x86 builds, SSE2, AVX2 and AVX-512BW versions of each. Kernels() builds
 * the list of versions this processor supports once, scalar first and widest last. The two public
 * entry points look up the active version through Active() on every call. The wider versions run
 * the pixels before the destination's alignment boundary, and the leftover tail, through the SSE2
 * loop, which hands its own tail to the scalar loop, so any row length, including 0, is covered.
 */
#include "trans/FadeRows.h"

#include <algorithm>
#include <cstdint>

#include "gfx/PixelRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SLIDESAVER_FADE_ROWS_X86 1
#endif

namespace trans {

namespace {

// Alpha byte of a packed pixel: OR-ing it in forces a pixel opaque, and on its own it is opaque
// black.
constexpr gfx::Pixel kAlpha = 0xFF000000u;

void CrossfadeRowScalar(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over, size_t n,
                        uint32_t a) {
  // Both inputs are forced opaque before the blend, so the alpha the frames carry never changes
  // the result.
  for (size_t i = 0; i < n; ++i) dst[i] = gfx::BlendPixel(over[i] | kAlpha, under[i] | kAlpha, a);
}

void FadeToBlackRowScalar(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a) {
  // Black is kAlpha itself: zero colour channels with full alpha.
  for (size_t i = 0; i < n; ++i) dst[i] = gfx::BlendPixel(src[i] | kAlpha, kAlpha, a);
}

#if defined(SLIDESAVER_FADE_ROWS_X86)

// The vector bodies: 16-bit lanes, x / 255 rounded as the bitmap's blend rounds it,
// ((x + 128) * 257) >> 16, which equals its (t + (t >> 8)) >> 8 for every 16-bit t.
// Opaque inputs make the alpha lanes 255 * a + 255 * (255 - a), which gives 255; over
// black the alpha byte is set afterwards.

// s * a + d * (255 - a), divided by 255 with rounding, in each 16-bit lane.
__attribute__((target("sse2"))) inline __m128i Mix128(__m128i s, __m128i d, __m128i va,
                                                      __m128i vna) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, va), _mm_mullo_epi16(d, vna));
  // Worked example with s = 200, d = 100, a = 128: 25600 + 12700 = 38300, plus 128 is 38428, and
  // (38428 * 257) >> 16 = 150, which matches 38300 / 255 = 150.2 rounded. With a in 0..255 the sum
  // is at most 255 * 255 = 65025, so neither the low-half products nor the +128 leave 16 unsigned
  // bits.
  return _mm_mulhi_epu16(_mm_add_epi16(sum, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// s * a, divided by 255 with rounding, in each 16-bit lane.
__attribute__((target("sse2"))) inline __m128i Scale128(__m128i s, __m128i va) {
  // The alpha lane is scaled too, but every caller ORs kAlpha over it after packing.
  return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(s, va), _mm_set1_epi16(128)),
                         _mm_set1_epi16(257));
}
__attribute__((target("avx2"))) inline __m256i Mix256(__m256i s, __m256i d, __m256i va,
                                                      __m256i vna) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s, va), _mm256_mullo_epi16(d, vna));
  return _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
__attribute__((target("avx2"))) inline __m256i Scale256(__m256i s, __m256i va) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(s, va), _mm256_set1_epi16(128)),
                            _mm256_set1_epi16(257));
}

__attribute__((target("sse2"))) void CrossfadeRowSse2(gfx::Pixel* dst, const gfx::Pixel* under,
                                                      const gfx::Pixel* over, size_t n,
                                                      uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  // a and 255 - a are broadcast into every 16-bit lane, to line up with the bytes the unpacks
  // widen below.
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vna = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  size_t i = 0;
  // Four pixels per 128-bit step: unpacklo widens the bytes of the first two, and unpackhi widens
  // those of the last two.
  for (; i + 4 <= n; i += 4) {
    const __m128i s =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i)), alpha);
    const __m128i d =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)), alpha);
    const __m128i lo = Mix128(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), va, vna);
    const __m128i hi = Mix128(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), va, vna);
    // packus turns the 16-bit results back into bytes; they are already at most 255, so its
    // saturation never clips.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  CrossfadeRowScalar(dst + i, under + i, over + i, n - i, a);
}

__attribute__((target("sse2"))) void FadeToBlackRowSse2(gfx::Pixel* dst, const gfx::Pixel* src,
                                                        size_t n, uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i px = _mm_packus_epi16(Scale128(_mm_unpacklo_epi8(s, zero), va),
                                        Scale128(_mm_unpackhi_epi8(s, zero), va));
    // Alpha is set after packing, so src's own alpha byte never reaches the output.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(px, alpha));
  }
  FadeToBlackRowScalar(dst + i, src + i, n - i, a);
}

// Pixels before dst's first 32-byte boundary (at most n).
size_t AlignedHead(const gfx::Pixel* dst, size_t n) {
  // Example: a dst 20 bytes past a 32-byte boundary gives (32 - 20) & 31 = 12 bytes, three pixels;
  // an aligned dst gives (32 - 0) & 31 = 0, so there is no head.
  return std::min(n, ((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31) / sizeof(gfx::Pixel));
}

// The same with eight pixels a step. unpack and pack work within 128-bit halves, so the
// pixel order comes out as it went in. The frames are written with streaming stores from
// the first aligned pixel on: a 4K frame is far larger than the caches, so reading its
// old contents in before overwriting them would only cost memory bandwidth.
__attribute__((target("avx2"))) void CrossfadeRowAvx2(gfx::Pixel* dst, const gfx::Pixel* under,
                                                      const gfx::Pixel* over, size_t n,
                                                      uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
  const __m256i vna = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  // 32-byte streaming stores need a 32-byte-aligned address, so the pixels before dst's boundary
  // go through the SSE2 kernel first. under and over advance by the same i, so only dst is
  // aligned, and the reads below stay unaligned loads.
  size_t i = AlignedHead(dst, n);
  CrossfadeRowSse2(dst, under, over, i, a);
  for (; i + 8 <= n; i += 8) {
    const __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i)), alpha);
    const __m256i d =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i)), alpha);
    const __m256i lo =
        Mix256(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), va, vna);
    const __m256i hi =
        Mix256(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), va, vna);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  // Streaming stores are weakly ordered; the fence orders them before any later store, so whatever
  // observes a later write also sees these pixels.
  _mm_sfence();
  // The 0 to 7 pixels after the last full eight-pixel step.
  CrossfadeRowSse2(dst + i, under + i, over + i, n - i, a);
}

__attribute__((target("avx2"))) void FadeToBlackRowAvx2(gfx::Pixel* dst, const gfx::Pixel* src,
                                                        size_t n, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  // The same head split as the crossfade, so every streaming store below lands on a 32-byte
  // boundary.
  size_t i = AlignedHead(dst, n);
  FadeToBlackRowSse2(dst, src, i, a);
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i px = _mm256_packus_epi16(Scale256(_mm256_unpacklo_epi8(s, zero), va),
                                           Scale256(_mm256_unpackhi_epi8(s, zero), va));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(px, alpha));
  }
  _mm_sfence();
  FadeToBlackRowSse2(dst + i, src + i, n - i, a);
}

// Sixteen pixels a step. The alpha lanes are not set before the blend: their result is
// at most 255 either way and the alpha byte is set after the pack, one operation instead
// of two.
__attribute__((target("avx512bw"))) inline __m512i Mix512(__m512i s, __m512i d, __m512i va,
                                                          __m512i vna) {
  const __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(s, va), _mm512_mullo_epi16(d, vna));
  return _mm512_mulhi_epu16(_mm512_add_epi16(sum, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}
__attribute__((target("avx512bw"))) inline __m512i Scale512(__m512i s, __m512i va) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(s, va), _mm512_set1_epi16(128)),
                            _mm512_set1_epi16(257));
}

// Pixels before dst's first 64-byte boundary (at most n).
size_t AlignedHead64(const gfx::Pixel* dst, size_t n) {
  // Example: a dst 40 bytes past a 64-byte boundary gives (64 - 40) & 63 = 24 bytes, six pixels.
  return std::min(n, ((64 - (reinterpret_cast<uintptr_t>(dst) & 63)) & 63) / sizeof(gfx::Pixel));
}

__attribute__((target("avx512bw"))) void CrossfadeRowAvx512(gfx::Pixel* dst,
                                                            const gfx::Pixel* under,
                                                            const gfx::Pixel* over, size_t n,
                                                            uint32_t a) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i va = _mm512_set1_epi16(static_cast<short>(a));
  const __m512i vna = _mm512_set1_epi16(static_cast<short>(255 - a));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(kAlpha));
  // The 64-byte streaming store needs 64-byte alignment, so the head here can reach 15 pixels,
  // still run by the SSE2 kernel.
  size_t i = AlignedHead64(dst, n);
  CrossfadeRowSse2(dst, under, over, i, a);
  for (; i + 16 <= n; i += 16) {
    const __m512i s = _mm512_loadu_si512(over + i);
    const __m512i d = _mm512_loadu_si512(under + i);
    const __m512i lo =
        Mix512(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero), va, vna);
    const __m512i hi =
        Mix512(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero), va, vna);
    _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i),
                        _mm512_or_si512(_mm512_packus_epi16(lo, hi), alpha));
  }
  _mm_sfence();
  CrossfadeRowSse2(dst + i, under + i, over + i, n - i, a);
}

__attribute__((target("avx512bw"))) void FadeToBlackRowAvx512(gfx::Pixel* dst,
                                                              const gfx::Pixel* src, size_t n,
                                                              uint32_t a) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i va = _mm512_set1_epi16(static_cast<short>(a));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(kAlpha));
  size_t i = AlignedHead64(dst, n);
  FadeToBlackRowSse2(dst, src, i, a);
  for (; i + 16 <= n; i += 16) {
    const __m512i s = _mm512_loadu_si512(src + i);
    const __m512i px = _mm512_packus_epi16(Scale512(_mm512_unpacklo_epi8(s, zero), va),
                                           Scale512(_mm512_unpackhi_epi8(s, zero), va));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), _mm512_or_si512(px, alpha));
  }
  _mm_sfence();
  FadeToBlackRowSse2(dst + i, src + i, n - i, a);
}

#endif  // SLIDESAVER_FADE_ROWS_X86

const std::vector<FadeRowKernels>& Kernels() {
  // Built once, on first use: a function-local static is initialised thread-safely, and later
  // calls return the same list.
  static const std::vector<FadeRowKernels> kernels = [] {
    std::vector<FadeRowKernels> k{{"scalar", CrossfadeRowScalar, FadeToBlackRowScalar}};
#if defined(SLIDESAVER_FADE_ROWS_X86)
    // Fills in the CPU feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    // Each supported level is appended after the narrower ones, so back() is the widest this
    // processor runs.
    if (__builtin_cpu_supports("sse2")) k.push_back({"sse2", CrossfadeRowSse2, FadeToBlackRowSse2});
    if (__builtin_cpu_supports("avx2")) k.push_back({"avx2", CrossfadeRowAvx2, FadeToBlackRowAvx2});
    if (__builtin_cpu_supports("avx512bw"))
      k.push_back({"avx512", CrossfadeRowAvx512, FadeToBlackRowAvx512});
#endif
    return k;
  }();
  return kernels;
}

const FadeRowKernels& Active() {
  // The gfx flag is consulted on every row rather than cached here; when it is off, the scalar
  // reference runs.
  return gfx::VectorPixelsEnabled() ? Kernels().back() : Kernels().front();
}

}  // namespace

// Returns a copy, so callers iterate their own list rather than the shared static.
std::vector<FadeRowKernels> AvailableFadeRowKernels() { return Kernels(); }

void CrossfadeRow(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over, size_t n,
                  uint32_t a) {
  // One indirect call per row; with n = 0 every kernel writes nothing.
  Active().crossfade(dst, under, over, n, a);
}

void FadeToBlackRow(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a) {
  Active().to_black(dst, src, n, a);
}

}  // namespace trans
