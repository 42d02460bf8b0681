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

// The opaque gather and copy give the plain loop's pixels at every start alignment and at
// lengths on both sides of the streaming threshold (aligned head, body, tail), and leave
// the pixels around the row alone.
TEST_F(VectorPaths, OpaqueGatherAndCopyMatchThePlainLoop) {
  SetVectorPixelsEnabled(true);
  std::mt19937 rng(11);
  const size_t kLong = kStreamRowPixels + 37;
  std::vector<Pixel> row(2 * kLong);
  for (Pixel& p : row) p = rng();
  std::vector<int> index(kLong);
  constexpr Pixel kAround = 0x12345678u;
  for (const size_t n :
       {size_t{0}, size_t{5}, size_t{23}, kStreamRowPixels - 1, kStreamRowPixels, kLong}) {
    for (size_t offset = 0; offset < 8; ++offset) {
      for (size_t i = 0; i < n; ++i) index[i] = static_cast<int>(rng() % row.size());
      std::vector<Pixel> want(n + 16, kAround), got = want;
      for (size_t i = 0; i < n; ++i) want[offset + i] = row[index[i]] | 0xFF000000u;
      GatherRowOpaque(got.data() + offset, row.data(), index.data(), n);
      ASSERT_EQ(got, want) << "gather of " << n << " at " << offset;

      std::vector<Pixel> copy_want(n + 16, kAround), copy_got = copy_want;
      for (size_t i = 0; i < n; ++i) copy_want[offset + i] = row[i + 3] | 0xFF000000u;
      CopyRowOpaque(copy_got.data() + offset, row.data() + 3, n);
      ASSERT_EQ(copy_got, copy_want) << "copy of " << n << " at " << offset;

      // In place: only the alpha changes.
      std::vector<Pixel> in_place(n + 16, kAround);
      for (size_t i = 0; i < n; ++i) in_place[offset + i] = row[i + 3];
      CopyRowOpaque(in_place.data() + offset, in_place.data() + offset, n);
      ASSERT_EQ(in_place, copy_want) << "in place of " << n << " at " << offset;
    }
  }
}

// The rising gather gives the plain loop's pixels for every spread of eight outputs the
// fast path picks from (one pixel, under 16, under 32, wider), near the row's end where
// its loads would reach past the row (the row ends exactly there, so a sanitizer sees an
// overread), at every start alignment and on both sides of the streaming threshold.
TEST_F(VectorPaths, RisingGatherMatchesThePlainLoop) {
  std::mt19937 rng(5);
  // Wide enough for the widest step over the longest row.
  constexpr size_t kWidth = 9 * kStreamRowPixels;
  std::vector<Pixel> row(kWidth);
  for (Pixel& p : row) p = rng();
  constexpr Pixel kAround = 0x12345678u;
  // Source step per output in 1/16 pixel: an enlargement, shrinks to 8 pixels apart.
  for (const bool vector : {true, false}) {
    SetVectorPixelsEnabled(vector);
    for (const int step16 : {0, 5, 16, 29, 31, 32, 33, 48, 63, 64, 65, 100, 128}) {
      for (const size_t n : {size_t{7}, size_t{40}, kStreamRowPixels + 9}) {
        // Tables that start at the row's start and that end at its last pixel.
        for (const bool at_end : {false, true}) {
          for (size_t offset = 0; offset < 8; offset += 3) {
            std::vector<int> index(n);
            const int64_t reach = (static_cast<int64_t>(n - 1) * step16) / 16;
            const int64_t start = at_end ? static_cast<int64_t>(kWidth) - 1 - reach : 0;
            ASSERT_LT(reach, static_cast<int64_t>(kWidth));
            for (size_t i = 0; i < n; ++i)
              index[i] = static_cast<int>(start + (static_cast<int64_t>(i) * step16) / 16);
            std::vector<Pixel> want(n + 16, kAround), got = want;
            for (size_t i = 0; i < n; ++i) want[offset + i] = row[index[i]] | 0xFF000000u;
            GatherRisingRowOpaque(got.data() + offset, row.data(), kWidth, index.data(), n);
            ASSERT_EQ(got, want) << "step " << step16 << "/16 over " << n << " at " << offset
                                 << (at_end ? " ending the row" : "") << (vector ? "" : " scalar");
          }
        }
      }
    }
  }
}

TEST(PixelRows, LerpEndsAndMiddle) {
  EXPECT_EQ(LerpPixel(0x10203040u, 0xF0E0D0C0u, 0), 0x10203040u);
  EXPECT_EQ(LerpPixel(0x10203040u, 0xF0E0D0C0u, 256), 0xF0E0D0C0u);
  EXPECT_EQ(LerpPixel(0x00000000u, 0xFFFFFFFFu, 128), 0x80808080u);
}

}  // namespace
}  // namespace gfx
