#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"

namespace trans {

// Row kernels of the whole-picture fades. Each gives, bit for bit, what the bitmap's
// blend gives for an opaque picture drawn at a master opacity over an opaque one, but in
// one pass: the fades compose a full frame every step, and reading, copying and blending
// in separate passes is what bounds them.

// dst[i] := over[i] drawn at opacity a (0..255) over under[i]; both taken as opaque.
void CrossfadeRow(gfx::Pixel* dst, const gfx::Pixel* under, const gfx::Pixel* over, size_t n,
                  uint32_t a);
// dst[i] := src[i] drawn at opacity a over opaque black; src taken as opaque.
void FadeToBlackRow(gfx::Pixel* dst, const gfx::Pixel* src, size_t n, uint32_t a);

// One implementation of both kernels.
struct FadeRowKernels {
  const char* name;
  void (*crossfade)(gfx::Pixel*, const gfx::Pixel*, const gfx::Pixel*, size_t, uint32_t);
  void (*to_black)(gfx::Pixel*, const gfx::Pixel*, size_t, uint32_t);
};

// What this build and processor offer, the portable reference first and the fastest last.
// The kernels above take the last one, or the reference when gfx's vector paths are
// switched off (SLIDESAVER_SCALAR_PIXELS); tests check every one against the bitmap.
std::vector<FadeRowKernels> AvailableFadeRowKernels();

}  // namespace trans
