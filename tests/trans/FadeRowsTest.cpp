#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "trans/FadeRows.h"

namespace trans {
namespace {

// Busy pixels with any alpha: the kernels must treat every input as opaque.
gfx::Bitmap32 Noise(int w, uint32_t seed) {
  gfx::Bitmap32 b(w, 1);
  uint32_t s = seed;
  for (int x = 0; x < w; ++x) {
    s = s * 1664525u + 1013904223u;
    b.SetPixel(x, 0, s ^ (s >> 13));
  }
  // The extremes, where rounding goes wrong first.
  b.SetPixel(0, 0, 0x00FFFFFFu);
  b.SetPixel(1, 0, 0x00000000u);
  return b;
}

// What the fades stand for: a copy of the picture underneath, then the opaque picture
// drawn over it with the bitmap's blend at master opacity a.
gfx::Bitmap32 Reference(const gfx::Bitmap32& under, const gfx::Bitmap32& over, int a) {
  gfx::Bitmap32 dst = under;
  dst.ResetAlpha();
  gfx::Bitmap32 src = over;
  src.ResetAlpha();
  src.SetDrawMode(gfx::DrawMode::kBlend);
  src.SetMasterAlpha(static_cast<uint8_t>(a));
  dst.Draw(0, 0, src);
  return dst;
}

class FadeRows : public ::testing::TestWithParam<FadeRowKernels> {};

TEST_P(FadeRows, CrossfadeEqualsCopyThenBlendBitForBit) {
  const int w = 75;  // vector bodies and a scalar tail
  const gfx::Bitmap32 under = Noise(w, 1), over = Noise(w, 2);
  std::vector<gfx::Pixel> row(w);
  for (int a = 0; a <= 255; ++a) {
    const gfx::Bitmap32 want = Reference(under, over, a);
    GetParam().crossfade(row.data(), under.Row(0), over.Row(0), w, a);
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(row[x], want.GetPixel(x, 0)) << "opacity " << a << " pixel " << x;
  }
}

TEST_P(FadeRows, FadeToBlackEqualsBlendOverOpaqueBlack) {
  const int w = 75;
  const gfx::Bitmap32 src = Noise(w, 3);
  gfx::Bitmap32 black(w, 1);
  black.Clear(gfx::kOpaqueBlack);
  std::vector<gfx::Pixel> row(w);
  for (int a = 0; a <= 255; ++a) {
    const gfx::Bitmap32 want = Reference(black, src, a);
    GetParam().to_black(row.data(), src.Row(0), w, a);
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(row[x], want.GetPixel(x, 0)) << "opacity " << a << " pixel " << x;
  }
}

// The fast paths write in aligned blocks behind a head of single pixels: every start
// address and length must still give each pixel exactly once, and nothing outside.
TEST_P(FadeRows, AnyStartAndLengthWritesExactlyTheRow) {
  const gfx::Bitmap32 under = Noise(64, 4), over = Noise(64, 5);
  gfx::Bitmap32 black(64, 1);
  black.Clear(gfx::kOpaqueBlack);
  const gfx::Bitmap32 want_crossfade = Reference(under, over, 100);
  const gfx::Bitmap32 want_to_black = Reference(black, over, 100);
  constexpr gfx::Pixel kGuard = 0x5A5A5A5Au;
  for (const bool to_black : {false, true}) {
    const gfx::Bitmap32& want = to_black ? want_to_black : want_crossfade;
    for (int start = 0; start < 8; ++start) {
      for (int n : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 40, 56}) {
        std::vector<gfx::Pixel> row(72, kGuard);
        if (to_black)
          GetParam().to_black(row.data() + start, over.Row(0), n, 100);
        else
          GetParam().crossfade(row.data() + start, under.Row(0), over.Row(0), n, 100);
        for (int x = 0; x < 72; ++x) {
          const bool inside = x >= start && x < start + n;
          ASSERT_EQ(row[x], inside ? want.GetPixel(x - start, 0) : kGuard)
              << (to_black ? "to black" : "crossfade") << ", start " << start << " length " << n
              << " pixel " << x;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, FadeRows, ::testing::ValuesIn(AvailableFadeRowKernels()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trans
