#include "gfx/Bitmap32.h"

#include <gtest/gtest.h>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

using testing::MakeBitmap;
using testing::NumberedBitmap;
using testing::PixelsOf;
using P = std::vector<Pixel>;

TEST(Bitmap32, CreatedTransparentBlackAndResizeClears) {
  Bitmap32 b(3, 2);
  EXPECT_EQ(PixelsOf(b), P(6, 0u));
  b.Clear(0xFF112233u);
  b.SetSize(2, 2);
  EXPECT_EQ(PixelsOf(b), P(4, 0u));
  b.SetSize(-4, 5);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

// Assign takes the pixels, the size and the drawing settings, into memory that was too
// small, far too large or none; a bitmap assigned to itself stays as it is.
TEST(Bitmap32, AssignTakesPixelsSizeAndSettings) {
  Bitmap32 src = NumberedBitmap(5, 3);
  src.SetDrawMode(DrawMode::kBlend);
  src.SetMasterAlpha(77);
  src.SetFilter(StretchFilter::kLinear);
  for (auto [w, h] : {std::pair{2, 2}, {40, 30}, {0, 0}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    Bitmap32 dst(w, h);
    dst.Assign(src);
    EXPECT_EQ(dst.Width(), 5);
    EXPECT_EQ(dst.Height(), 3);
    EXPECT_EQ(PixelsOf(dst), PixelsOf(src));
    EXPECT_EQ(dst.GetDrawMode(), DrawMode::kBlend);
    EXPECT_EQ(dst.MasterAlpha(), 77);
    EXPECT_EQ(dst.Filter(), StretchFilter::kLinear);
  }
  src.Assign(src);
  EXPECT_EQ(PixelsOf(src), PixelsOf(NumberedBitmap(5, 3)));
  EXPECT_EQ(src.MasterAlpha(), 77);
}

TEST(Bitmap32, ResetAlphaKeepsColourAndBoundsCheckedRead) {
  Bitmap32 b = MakeBitmap(2, 1, {0x00123456u, 0x7FABCDEFu});
  b.ResetAlpha();
  EXPECT_EQ(PixelsOf(b), (P{0xFF123456u, 0xFFABCDEFu}));
  EXPECT_EQ(b.GetPixelS(1, 0), 0xFFABCDEFu);
  for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 1}}) EXPECT_EQ(b.GetPixelS(x, y), 0u);
}

TEST(Bitmap32, FillRectIsClipped) {
  Bitmap32 b(3, 3);
  b.FillRect(Rect{-5, 1, 2, 10}, 7u);
  EXPECT_EQ(PixelsOf(b), (P{0, 0, 0, 7, 7, 0, 7, 7, 0}));
  b.FillRect(Rect{2, 0, 2, 3}, 9u);  // empty rect draws nothing
  EXPECT_EQ(b.GetPixel(2, 0), 0u);
}

TEST(Bitmap32, CopyRectClipsBothSides) {
  const Bitmap32 src = NumberedBitmap(3, 3);
  struct Case {
    int x, y;
    Rect src_rect;
    // dst pixel (0,0) and (1,1) of a 2x2 destination; 0 = untouched
    Pixel at00, at11;
  } cases[] = {
      {0, 0, Rect{0, 0, 3, 3}, src.GetPixel(0, 0), src.GetPixel(1, 1)},
      {-1, -1, Rect{0, 0, 3, 3}, src.GetPixel(1, 1), src.GetPixel(2, 2)},
      {1, 1, Rect{0, 0, 3, 3}, 0, src.GetPixel(0, 0)},
      // a source rect reaching outside the source moves the visible part with it
      {0, 0, Rect{-1, -1, 2, 2}, 0, src.GetPixel(0, 0)},
      {5, 5, Rect{0, 0, 3, 3}, 0, 0},
  };
  for (const Case& c : cases) {
    Bitmap32 dst(2, 2);
    dst.CopyRect(c.x, c.y, c.src_rect, src);
    EXPECT_EQ(dst.GetPixel(0, 0), c.at00) << c.x << "," << c.y;
    EXPECT_EQ(dst.GetPixel(1, 1), c.at11) << c.x << "," << c.y;
  }
}

TEST(Bitmap32, CopyRectWithinOneBitmapHandlesOverlap) {
  Bitmap32 row = MakeBitmap(5, 1, {0, 1, 2, 3, 4});
  row.CopyRect(1, 0, Rect{0, 0, 4, 1}, row);
  EXPECT_EQ(PixelsOf(row), (P{0, 0, 1, 2, 3}));
  Bitmap32 col = MakeBitmap(1, 5, {0, 1, 2, 3, 4});
  col.CopyRect(0, 1, Rect{0, 0, 1, 4}, col);
  EXPECT_EQ(PixelsOf(col), (P{0, 0, 1, 2, 3}));
  col.CopyRect(0, 0, Rect{0, 2, 1, 5}, col);
  EXPECT_EQ(PixelsOf(col), (P{1, 2, 3, 2, 3}));
}

TEST(Bitmap32, Flips) {
  Bitmap32 b = MakeBitmap(3, 2, {1, 2, 3, 4, 5, 6});
  b.FlipHorz();
  EXPECT_EQ(PixelsOf(b), (P{3, 2, 1, 6, 5, 4}));
  b.FlipVert();
  EXPECT_EQ(PixelsOf(b), (P{6, 5, 4, 3, 2, 1}));
  Bitmap32 odd = MakeBitmap(1, 3, {1, 2, 3});
  odd.FlipVert();
  EXPECT_EQ(PixelsOf(odd), (P{3, 2, 1}));
}

// dst = src * a' + dst * (1 - a'), a' = source alpha * master / 255, rounded to nearest;
// onto a destination that is not opaque, colours weighted by their own opacities.
TEST(Bitmap32, CropToKeepsTheClippedRectInPlace) {
  struct Case {
    Rect r, kept;
  };
  const Case cases[] = {
      {{1, 1, 4, 3}, {1, 1, 4, 3}},   // inside
      {{0, 0, 5, 4}, {0, 0, 5, 4}},   // everything
      {{3, -2, 9, 2}, {3, 0, 5, 2}},  // clipped
      {{0, 2, 5, 3}, {0, 2, 5, 3}},   // one whole row
      {{6, 0, 8, 2}, {}},             // outside: empty
  };
  for (const Case& c : cases) {
    const Bitmap32 original = testing::NumberedBitmap(5, 4);
    Bitmap32 b = original;
    const Pixel* memory = b.Bits();
    b.CropTo(c.r);
    ASSERT_EQ(b.Width(), c.kept.Width()) << c.r.Left << "," << c.r.Top;
    ASSERT_EQ(b.Height(), c.kept.Height());
    if (b.Empty()) continue;
    EXPECT_EQ(b.Bits(), memory) << "no new memory";
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        EXPECT_EQ(b.GetPixel(x, y), original.GetPixel(c.kept.Left + x, c.kept.Top + y));
  }
}

TEST(Bitmap32, BlendArithmetic) {
  struct Case {
    Pixel src, dst;
    uint8_t master;
    Pixel want;
  } cases[] = {
      {0x80FF0000u, 0xFF0000FFu, 255, 0xFF80007Fu},  // half red over blue
      {0xFFFFFFFFu, 0xFF000000u, 128, 0xFF808080u},  // master alone
      {0xFF646464u, 0xFF000000u, 51, 0xFF141414u},   // 100 at 20% = 20
      {0x80FFFFFFu, 0xFF000000u, 128, 0xFF404040u},  // alpha and master multiply
      {0x00FFFFFFu, 0xFF123456u, 255, 0xFF123456u},  // transparent source: no change
      {0xFFABCDEFu, 0xFF123456u, 255, 0xFFABCDEFu},  // opaque source at full strength
      {0x80FFFFFFu, 0x00000000u, 255, 0x80FFFFFFu},  // onto transparent: keeps its colour
      {0x80FF0000u, 0x800000FFu, 255, 0xC0AA0055u},  // two half-transparent layers
      {0x00FF0000u, 0x400000FFu, 255, 0x400000FFu},  // transparent onto transparent
      {0xFFFFFFFFu, 0xFF123456u, 0, 0xFF123456u},    // master 0 draws nothing
  };
  for (const Case& c : cases) {
    Bitmap32 src = MakeBitmap(1, 1, {c.src});
    src.SetDrawMode(DrawMode::kBlend);
    src.SetMasterAlpha(c.master);
    Bitmap32 dst = MakeBitmap(1, 1, {c.dst});
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.GetPixel(0, 0), c.want)
        << std::hex << c.src << " over " << c.dst << " m " << std::dec << int(c.master);
  }
}

TEST(Bitmap32, OpaqueDrawCopiesIgnoringAlphaAndMaster) {
  Bitmap32 src = MakeBitmap(2, 1, {0x12345678u, 0x00FFFFFFu});
  src.SetMasterAlpha(10);
  Bitmap32 dst = MakeBitmap(3, 1, {1, 2, 3});
  dst.Draw(1, 0, src);
  EXPECT_EQ(PixelsOf(dst), (P{1, 0x12345678u, 0x00FFFFFFu}));
}

TEST(Bitmap32, BlendedDrawOfSourceRectIsClipped) {
  Bitmap32 src(4, 4);
  src.Clear(0xFFFFFFFFu);
  src.SetPixel(1, 1, 0xFF000000u);
  src.SetDrawMode(DrawMode::kBlend);
  Bitmap32 dst(2, 2);
  dst.Clear(0xFF0000FFu);
  dst.Draw(-1, -1, Rect{0, 0, 2, 2}, src);  // only src (1,1) lands, at (0,0)
  EXPECT_EQ(PixelsOf(dst), (P{0xFF000000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}));
}

constexpr Pixel A = 0xFFAA0000u, B = 0xFF00BB00u, C = 0xFF0000CCu, D = 0xFFDDDDDDu;

TEST(Bitmap32, StretchNearestUpAndDown) {
  const Bitmap32 src = MakeBitmap(2, 2, {A, B, C, D});
  Bitmap32 up(5, 5);
  up.DrawStretched(up.BoundsRect(), src);
  EXPECT_EQ(PixelsOf(up), (P{A, A, B, B, B, A, A, B, B, B, C, C, D, D, D,  //
                             C, C, D, D, D, C, C, D, D, D}));
  Bitmap32 whole(4, 2);  // a whole-number factor repeats each pixel exactly twice
  whole.DrawStretched(whole.BoundsRect(), src);
  EXPECT_EQ(PixelsOf(whole), (P{A, A, B, B, C, C, D, D}));
  const Bitmap32 row = MakeBitmap(4, 1, {1, 2, 3, 4});
  Bitmap32 down(2, 1);
  down.DrawStretched(down.BoundsRect(), row);
  EXPECT_EQ(PixelsOf(down), (P{2, 4}));
}

TEST(Bitmap32, StretchLinearInterpolatesBetweenCentres) {
  Bitmap32 src = MakeBitmap(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  src.SetFilter(StretchFilter::kLinear);
  Bitmap32 dst(4, 1);
  dst.DrawStretched(dst.BoundsRect(), src);
  // Centres at 0.25 and 0.75 of a source pixel away from the ends: 1/4 and 3/4 of the way.
  EXPECT_EQ(PixelsOf(dst), (P{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
  Bitmap32 tall = MakeBitmap(1, 2, {0xFF000000u, 0xFFFFFFFFu});
  tall.SetFilter(StretchFilter::kLinear);
  Bitmap32 col(1, 4);
  col.DrawStretched(col.BoundsRect(), tall);
  EXPECT_EQ(PixelsOf(col), (P{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
}

TEST(Bitmap32, StretchBlendUsesMasterAlpha) {
  Bitmap32 src = MakeBitmap(1, 1, {0xFFFFFFFFu});
  src.SetDrawMode(DrawMode::kBlend);
  src.SetMasterAlpha(128);
  Bitmap32 dst(3, 2);
  dst.Clear(0xFF000000u);
  dst.DrawStretched(Rect{0, 0, 2, 2}, src);
  EXPECT_EQ(PixelsOf(dst), (P{0xFF808080u, 0xFF808080u, 0xFF000000u,  //
                              0xFF808080u, 0xFF808080u, 0xFF000000u}));
}

// A clipped stretch shows exactly the pixels the unclipped one shows there.
TEST(Bitmap32, StretchClippedMatchesUnclipped) {
  Bitmap32 src = NumberedBitmap(7, 5);
  for (bool blend : {false, true}) {
    for (StretchFilter f : {StretchFilter::kNearest, StretchFilter::kLinear}) {
      src.SetDrawMode(blend ? DrawMode::kBlend : DrawMode::kOpaque);
      src.SetFilter(f);
      // Any factor, whole-number factors 2 and 3 (their own path), and smaller.
      for (const Rect& r :
           {Rect{0, 0, 17, 13}, Rect{0, 0, 14, 10}, Rect{0, 0, 21, 15}, Rect{0, 0, 4, 3}}) {
        Bitmap32 full(r.Width(), r.Height());
        full.DrawStretched(r, src);
        Bitmap32 part(r.Width() - 4, r.Height() - 2);
        part.DrawStretched(Rect{r.Left - 3, r.Top - 1, r.Right - 3, r.Bottom - 1}, src);
        for (int y = 0; y < part.Height(); ++y)
          for (int x = 0; x < part.Width(); ++x)
            ASSERT_EQ(part.GetPixel(x, y), full.GetPixel(x + 3, y + 1))
                << x << "," << y << " blend " << blend << " linear " << int(f);
      }
    }
  }
}

TEST(Bitmap32, StretchOfSourceRectAndOntoItself) {
  const Bitmap32 src = MakeBitmap(3, 1, {1, 2, 3});
  Bitmap32 dst(4, 1);
  dst.DrawStretched(dst.BoundsRect(), Rect{1, 0, 3, 1}, src);
  EXPECT_EQ(PixelsOf(dst), (P{2, 2, 3, 3}));
  Bitmap32 self = MakeBitmap(4, 1, {1, 2, 3, 4});
  self.DrawStretched(self.BoundsRect(), Rect{0, 0, 2, 1}, self);
  EXPECT_EQ(PixelsOf(self), (P{1, 1, 2, 2}));
}

// A numbered bitmap with alpha below 255, to see a copy make it opaque.
Bitmap32 TranslucentNumbered(int w, int h) {
  Bitmap32 b = NumberedBitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, b.GetPixel(x, y) & 0x40FFFFFFu);
  return b;
}

struct StretchCase {
  const char* name;
  Rect dst, src;
};

// The opaque stretched copy is the plain one with each pixel it wrote made opaque: pixels
// outside the (clipped) destination keep their own alpha.
TEST(Bitmap32, StretchCopyOpaqueIsStretchCopyMadeOpaque) {
  const Bitmap32 src = TranslucentNumbered(6, 4);
  const StretchCase kCases[] = {{"unscaled", {1, 1, 5, 3}, {2, 1, 6, 3}},
                                {"enlarged, clipped", {-3, 2, 9, 9}, {0, 0, 6, 4}},
                                {"reduced", {0, 0, 3, 2}, {0, 0, 6, 4}},
                                {"twice as large", {0, 0, 8, 6}, {1, 1, 5, 4}},
                                {"narrower, same height", {4, 0, 7, 4}, {3, 0, 6, 4}}};
  constexpr Pixel kUnder = 0x20ABCDEFu;
  for (const auto& c : kCases) {
    for (const StretchFilter filter : {StretchFilter::kNearest, StretchFilter::kLinear}) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << (filter == StretchFilter::kLinear ? ", linear" : ""));
      Bitmap32 plain(7, 5), opaque(7, 5);
      plain.Clear(kUnder);
      opaque.Clear(kUnder);
      plain.StretchCopy(c.dst, c.src, src, filter);
      opaque.StretchCopyOpaque(c.dst, c.src, src, filter);
      const Rect written = Intersect(c.dst, plain.BoundsRect());
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
          const bool inside =
              x >= written.Left && x < written.Right && y >= written.Top && y < written.Bottom;
          EXPECT_EQ(opaque.GetPixel(x, y), inside ? plain.GetPixel(x, y) | 0xFF000000u : kUnder)
              << x << "," << y;
        }
    }
  }
}

// A bitmap whose every pixel up to 65535 x 255 differs from the others, alpha below 255.
Bitmap32 TranslucentPositions(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0x40000000u | (y << 16) | x);
  return b;
}

// The opaque nearest copy gathers each row straight from the source: every pixel must be
// the source pixel under its centre, on odd sizes, in both directions, clipped or not, on
// rows that stay in the cache and on rows long enough to be written past it.
TEST(Bitmap32, StretchCopyOpaqueNearestSamplesPixelCentres) {
  struct Case {
    const char* name;
    int src_w, src_h, dst_w, dst_h;
    Rect dst, src;
  };
  const Case kCases[] = {
      {"left door", 101, 9, 101, 11, {0, 0, 37, 9}, {0, 0, 50, 9}},
      {"right door", 101, 9, 101, 11, {64, 0, 101, 9}, {50, 0, 101, 9}},
      {"reduced both ways", 101, 9, 101, 11, {3, 1, 34, 6}, {1, 0, 100, 9}},
      {"enlarged by a broken factor", 101, 9, 101, 11, {-5, 0, 130, 13}, {2, 1, 51, 8}},
      {"reduced, clipped on every side", 101, 9, 101, 11, {-20, -2, 83, 12}, {0, 0, 101, 9}},
      {"long rows, reduced and clipped", 2503, 7, 2400, 9, {-9, 0, 2131, 9}, {1, 0, 2503, 7}},
      {"long rows, width unscaled", 2503, 7, 2400, 9, {3, 0, 2303, 9}, {101, 1, 2401, 6}},
      {"long rows, width unscaled, clipped", 2503, 7, 2400, 9, {-7, 1, 2293, 8}, {9, 0, 2309, 5}},
      {"long rows, enlarged, broken factor", 1201, 5, 2400, 9, {-1, -1, 2399, 9}, {0, 0, 1201, 5}}};
  constexpr Pixel kUnder = 0x20ABCDEFu;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 src = TranslucentPositions(c.src_w, c.src_h);
    Bitmap32 dst(c.dst_w, c.dst_h);
    dst.Clear(kUnder);
    dst.StretchCopyOpaque(c.dst, c.src, src, StretchFilter::kNearest);
    const int dw = c.dst.Width(), dh = c.dst.Height();
    const int sw = c.src.Width(), sh = c.src.Height();
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        const bool inside =
            x >= c.dst.Left && x < c.dst.Right && y >= c.dst.Top && y < c.dst.Bottom;
        const int sx = c.src.Left + (2 * (x - c.dst.Left) + 1) * sw / (2 * dw);
        const int sy = c.src.Top + (2 * (y - c.dst.Top) + 1) * sh / (2 * dh);
        ASSERT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel(sx, sy) | 0xFF000000u : kUnder)
            << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace gfx
