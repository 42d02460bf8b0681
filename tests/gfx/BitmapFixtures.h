#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "gfx/Bitmap32.h"

namespace gfx::testing {

// A w x h bitmap filled row by row from pixels.
inline Bitmap32 MakeBitmap(int w, int h, std::initializer_list<Pixel> pixels) {
  Bitmap32 b(w, h);
  auto it = pixels.begin();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w && it != pixels.end(); ++x) b.SetPixel(x, y, *it++);
  return b;
}

inline std::vector<Pixel> PixelsOf(const Bitmap32& b) {
  return std::vector<Pixel>(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
}

// A bitmap whose every pixel differs from its neighbours: good for spotting a shifted copy.
inline Bitmap32 NumberedBitmap(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | (y << 8) | x);
  return b;
}

// What draw(bands) makes with the work split in 2, 3 and 4 row bands is, pixel for pixel,
// what it makes on one thread.
inline void ExpectSameInEveryBandCount(const std::function<Bitmap32(int bands)>& draw) {
  const Bitmap32 one = draw(1);
  for (const int bands : {2, 3, 4}) {
    const Bitmap32 banded = draw(bands);
    for (int y = 0; y < one.Height(); ++y)
      for (int x = 0; x < one.Width(); ++x)
        ASSERT_EQ(banded.GetPixel(x, y), one.GetPixel(x, y))
            << bands << " bands, pixel " << x << "," << y;
  }
}

}  // namespace gfx::testing
