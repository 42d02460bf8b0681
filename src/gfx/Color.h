#pragma once

#include <cstdint>

namespace gfx {

// A pixel as stored in Bitmap32: 0xAARRGGBB, i.e. bytes B, G, R, A from the lowest address.
using Pixel = uint32_t;

constexpr Pixel kOpaqueBlack = 0xFF000000u;

constexpr uint8_t AlphaOf(Pixel p) { return static_cast<uint8_t>(p >> 24); }
constexpr uint8_t RedOf(Pixel p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t GreenOf(Pixel p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t BlueOf(Pixel p) { return static_cast<uint8_t>(p); }
constexpr Pixel MakePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}

// Resolves a Windows colour value (0x00BBGGRR; negative values name system colours)
// to 0x00BBGGRR with the system colours replaced by sensible desktop colours.
uint32_t ResolveColor(int32_t color);

// Windows colour value -> opaque pixel: system colours resolved, red and blue swapped
// into pixel order, alpha 255.
Pixel ColorToPixel(int32_t color);

}  // namespace gfx
