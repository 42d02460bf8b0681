#include "gfx/Color.h"

#include <array>

namespace gfx {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The classic Windows desktop scheme: savers designed on it keep the look their authors
// saw when they picked a system colour.
constexpr std::array<uint32_t, 31> kSystemColors = {
    Rgb(212, 208, 200),  // scroll bar
    Rgb(58, 110, 165),   // desktop background
    Rgb(10, 36, 106),    // active caption
    Rgb(128, 128, 128),  // inactive caption
    Rgb(212, 208, 200),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(0, 0, 0),        // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(255, 255, 255),  // caption text
    Rgb(212, 208, 200),  // active border
    Rgb(212, 208, 200),  // inactive border
    Rgb(128, 128, 128),  // application workspace
    Rgb(10, 36, 106),    // highlight
    Rgb(255, 255, 255),  // highlight text
    Rgb(212, 208, 200),  // button face
    Rgb(128, 128, 128),  // button shadow
    Rgb(128, 128, 128),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(212, 208, 200),  // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(64, 64, 64),     // 3D dark shadow
    Rgb(212, 208, 200),  // 3D light
    Rgb(0, 0, 0),        // tooltip text
    Rgb(255, 255, 225),  // tooltip background
    Rgb(181, 181, 181),  // (unused slot)
    Rgb(0, 0, 128),      // hot-tracked item
    Rgb(166, 202, 240),  // active caption gradient
    Rgb(192, 192, 192),  // inactive caption gradient
    Rgb(49, 106, 197),   // menu highlight
    Rgb(236, 233, 216),  // menu bar
};

}  // namespace

uint32_t ResolveColor(int32_t color) {
  if (color < 0) {
    const uint32_t index = static_cast<uint32_t>(color) & 0xFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : 0u;
  }
  return static_cast<uint32_t>(color) & 0x00FFFFFFu;
}

Pixel ColorToPixel(int32_t color) {
  const uint32_t bgr = ResolveColor(color);
  return MakePixel(static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
                   static_cast<uint8_t>(bgr >> 16));
}

}  // namespace gfx
