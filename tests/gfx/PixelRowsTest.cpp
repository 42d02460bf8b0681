#include "gfx/PixelRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace gfx {
namespace {

TEST(PixelRows, Div255RoundsToNearest) {
  for (uint32_t x = 0; x <= 255 * 255; ++x) {
    ASSERT_EQ(Div255(x), (2 * x + 255) / 510) << x;  // floor(x / 255 + 1/2)
  }
}

// Restores the vector setting whatever a test does with it.
class VectorPaths : public ::testing::Test {
 protected:
  ~VectorPaths() override { SetVectorPixelsEnabled(saved_); }
  bool saved_ = VectorPixelsEnabled();
};

// The vector kernels give exactly the scalar reference's pixels, for every master
// opacity, with runs of opaque and transparent pixels (the shortcuts) and odd lengths (the
// scalar tail).
TEST_F(VectorPaths, RowKernelsMatchScalarReference) {
  std::mt19937 rng(7);
  std::vector<Pixel> src(37), dst(37), a(37), b(37);
  for (uint32_t master = 0; master <= 255; ++master) {
    for (size_t i = 0; i < src.size(); ++i) {
      src[i] = rng();
      if (i >= 8 && i < 16) src[i] |= 0xFF000000u;
      if (i >= 16 && i < 24) src[i] &= 0x00FFFFFFu;
      dst[i] = rng();
      if (i < 12) dst[i] |= 0xFF000000u;  // the vector path needs opaque blocks
    }
    std::vector<Pixel> want = dst, got = dst;
    SetVectorPixelsEnabled(false);
    BlendRow(want.data(), src.data(), src.size(), master);
    SetVectorPixelsEnabled(true);
    BlendRow(got.data(), src.data(), src.size(), master);
    ASSERT_EQ(got, want) << "master " << master;

    const uint32_t w = master * 256 / 255;  // 0..256
    for (size_t i = 0; i < a.size(); ++i) a[i] = rng(), b[i] = rng();
    std::vector<Pixel> lerp_want(a.size()), lerp_got(a.size());
    LerpRowScalar(lerp_want.data(), a.data(), b.data(), a.size(), w);
    LerpRow(lerp_got.data(), a.data(), b.data(), a.size(), w);
    ASSERT_EQ(lerp_got, lerp_want) << "weight " << w;

    std::vector<int> lo(a.size()), hi(a.size());
    std::vector<uint32_t> ws(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      lo[i] = rng() % a.size();
      hi[i] = rng() % a.size();
      ws[i] = rng() % 257;
    }
    LerpGatherScalar(lerp_want.data(), a.data(), lo.data(), hi.data(), ws.data(), a.size());
    LerpGather(lerp_got.data(), a.data(), lo.data(), hi.data(), ws.data(), a.size());
    ASSERT_EQ(lerp_got, lerp_want) << "gather " << master;
  }
}

TEST(PixelRows, LerpEndsAndMiddle) {
  EXPECT_EQ(LerpPixel(0x10203040u, 0xF0E0D0C0u, 0), 0x10203040u);
  EXPECT_EQ(LerpPixel(0x10203040u, 0xF0E0D0C0u, 256), 0xF0E0D0C0u);
  EXPECT_EQ(LerpPixel(0x00000000u, 0xFFFFFFFFu, 128), 0x80808080u);
}

}  // namespace
}  // namespace gfx
