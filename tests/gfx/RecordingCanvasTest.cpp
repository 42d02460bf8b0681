/*
 * Checks that a RecordingCanvas keeps each CopyRect as a Copy entry holding destination rect,
 * source rect and source bitmap, in call order, and paints them into its image with stretching and
 * clipping but no blending, while ReadRect fills only the asked rect of the output and records
 * nothing.
 */
#include "gfx/RecordingCanvas.h"

#include <gtest/gtest.h>

#include "gfx/BitmapFixtures.h"

namespace gfx {
namespace {

using testing::MakeBitmap;
using testing::PixelsOf;
using P = std::vector<Pixel>;

TEST(RecordingCanvas, RecordsCopiesInOrderAndPaintsThem) {
  RecordingCanvas canvas(4, 2);
  Bitmap32 frame = MakeBitmap(2, 1, {0x80000001u, 0x80000002u});
  frame.SetDrawMode(DrawMode::kBlend);  // a canvas copy never blends
  canvas.CopyRect(Rect{0, 0, 2, 1}, frame, Rect{0, 0, 2, 1});
  canvas.CopyRect(Rect{0, 1, 4, 2}, frame, Rect{0, 0, 2, 1});  // stretched
  canvas.CopyRect(Rect{3, 0, 9, 1}, frame, Rect{1, 0, 2, 1});  // clipped
  ASSERT_EQ(canvas.Copies().size(), 3u);
  EXPECT_EQ(canvas.Copies()[1],
            (RecordingCanvas::Copy{Rect{0, 1, 4, 2}, Rect{0, 0, 2, 1}, &frame}));
  EXPECT_EQ(canvas.Copies()[2].dst, (Rect{3, 0, 9, 1}));
  // Row 0 gets pixels 1 and 2 from the first copy, x 2 stays 0, and the third copy's single source
  // pixel lands only at x 3 after clipping; row 1 doubles each pixel; alpha 0x80 survives
  // unblended.
  EXPECT_EQ(PixelsOf(canvas.Image()), (P{0x80000001u, 0x80000002u, 0, 0x80000002u,  //
                                         0x80000001u, 0x80000001u, 0x80000002u, 0x80000002u}));
}

TEST(RecordingCanvas, ReadRectKeepsWhatLiesOutside) {
  RecordingCanvas canvas(MakeBitmap(2, 2, {1, 2, 3, 4}));
  Bitmap32 out = MakeBitmap(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
  canvas.ReadRect(Rect{1, 0, 3, 3}, out);
  EXPECT_EQ(PixelsOf(out), (P{9, 2, 9, 9, 4, 9, 9, 9, 9}));
  EXPECT_TRUE(canvas.Copies().empty());
}

}  // namespace
}  // namespace gfx
