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

// System colour indices, as named by Windows (a colour value 0x80000000 | index names one).
enum SystemColorIndex : int {
  kColorScrollbar = 0,
  kColorBackground = 1,
  kColorActiveCaption = 2,
  kColorInactiveCaption = 3,
  kColorMenu = 4,
  kColorWindow = 5,
  kColorWindowFrame = 6,
  kColorMenuText = 7,
  kColorWindowText = 8,
  kColorCaptionText = 9,
  kColorActiveBorder = 10,
  kColorInactiveBorder = 11,
  kColorAppWorkspace = 12,
  kColorHighlight = 13,
  kColorHighlightText = 14,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  kColorInactiveCaptionText = 19,
  kColorBtnHighlight = 20,
  kColor3DDkShadow = 21,
  kColor3DLight = 22,
  kColorInfoText = 23,
  kColorInfoBk = 24,
  kColorHotLight = 26,
  kColorGradientActiveCaption = 27,
  kColorGradientInactiveCaption = 28,
  kColorMenuHilight = 29,
  kColorMenuBar = 30,
};

// The colour value that names system colour `index`.
constexpr int32_t SystemColor(int index) {
  return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(index));
}

// Resolves a Windows colour value (0x00BBGGRR; negative values name system colours)
// to 0x00BBGGRR with the system colours replaced by sensible desktop colours (the classic
// Windows defaults; an unknown index gives black). The top byte of other values is
// ignored.
uint32_t ResolveColor(int32_t color);

// Windows colour value -> opaque pixel: system colours resolved, red and blue swapped
// into pixel order, alpha 255.
Pixel ColorToPixel(int32_t color);

}  // namespace gfx
