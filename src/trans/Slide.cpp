#include "trans/Slide.h"

#include <utility>

#include "trans/Rounding.h"

namespace trans {
namespace {

struct Range {
  int dest_from, dest_to, src_from, src_to;
  bool visible;
};

// One axis of the strip lo..hi with its content shifted by offset: the content that
// leaves the strip on one side is cut off.
Range ShiftedRange(int lo, int hi, double offset) {
  if (offset < 0) {
    const int end = Round(hi + offset);
    return {lo, end, lo + hi - end, hi, end >= lo};
  }
  const int begin = Round(lo + offset);
  return {begin, hi, lo, hi + lo - begin, begin <= hi};
}

gfx::Rect Ordered(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return gfx::Rect{left, top, right, bottom};
}

}  // namespace

void TSlide::Init(int x0, int y0, int steps, double step_x, double step_y, int left, int top,
                  int right, int bottom, const gfx::Bitmap32& bitmap) {
  X = x0;
  Y = y0;
  StepsLeft = steps;
  StepX = step_x;
  StepY = step_y;
  StripLeft = left;
  StripTop = top;
  StripRight = right;
  StripBottom = bottom;
  Bitmap = &bitmap;
  FrameWidth = bitmap.Width();
  FrameHeight = bitmap.Height();
  DestRect = SrcRect = gfx::Rect{};
}

bool TSlide::Step() {
  if (StepsLeft <= 0) return false;
  --StepsLeft;
  // Move first, then draw: the first frame already shows one step of movement.
  X += StepX;
  Y += StepY;

  const Range h = ShiftedRange(StripLeft, StripRight, X);
  const Range v = ShiftedRange(StripTop, StripBottom, Y);
  if (h.visible && v.visible) {
    DestRect = Ordered(h.dest_from, v.dest_from, h.dest_to, v.dest_to);
    SrcRect = Ordered(h.src_from, v.src_from, h.src_to, v.src_to);
  } else {
    DestRect = SrcRect = gfx::Rect{};
  }
  return StepsLeft > 0;
}

}  // namespace trans
