// Effects 1 to 22: the new picture, its halves, quarters, ten columns or ten rows slide
// into place; in "Door Open" the halves of the old picture slide apart instead.
#include <array>
#include <memory>

#include "trans/Engine.h"
#include "trans/Fold.h"
#include "trans/Rounding.h"
#include "trans/Slide.h"
#include "trans/TransThread.h"

namespace trans {
namespace {

constexpr int kMaxSlides = 40;

// The strips and bands of one effect, in the order they are stepped and drawn.
struct SlidePlan {
  std::array<TSlide, kMaxSlides> slides;
  int slide_count = 0;
  std::array<TFold, 2> folds;
  int fold_count = 0;

  void Add(int x0, int y0, int steps, double step_x, double step_y, int left, int top, int right,
           int bottom, const gfx::Bitmap32& bitmap) {
    slides[slide_count++].Init(x0, y0, steps, step_x, step_y, left, top, right, bottom, bitmap);
  }
};

// Fills plan with the strips of effect 1..22 for a w x h frame and s steps.
void BuildSlidePlan(int index, int w, int h, int s, const gfx::Bitmap32& new_frame,
                    const gfx::Bitmap32& old_frame, SlidePlan& plan) {
  const double dw = w, dh = h;
  const int hw = w / 2, hh = h / 2;
  const double sx = dw / s, sy = dh / s;          // whole width/height per step
  const double hx = dw / s / 2, hy = dh / s / 2;  // half of it
  const int q = s / 4;                            // stagger of each further piece
  const gfx::Bitmap32& nf = new_frame;

  switch (index) {
    // One effect a line reads as the table it is.
    // clang-format off
    case 1: plan.Add(-w, -h, s, sx, sy, 0, 0, w, h, nf); break;
    case 2: plan.Add(w, -h, s, -sx, sy, 0, 0, w, h, nf); break;
    case 3: plan.Add(w, h, s, -sx, -sy, 0, 0, w, h, nf); break;
    case 4: plan.Add(-w, h, s, sx, -sy, 0, 0, w, h, nf); break;
    case 5: plan.Add(-w, 0, s, sx, 0, 0, 0, w, h, nf); break;
    case 6: plan.Add(w, 0, s, -sx, 0, 0, 0, w, h, nf); break;
    case 7: plan.Add(0, h, s, 0, -sy, 0, 0, w, h, nf); break;
    case 8: plan.Add(0, -h, s, 0, sy, 0, 0, w, h, nf); break;
    // clang-format on
    case 9:
      plan.Add(-hw, 0, s, hx, 0, 0, 0, hw, h, nf);
      plan.Add(hw, 0, s, -hx, 0, hw, 0, w, h, nf);
      break;
    case 10: {
      // The old halves start one step back so that the first step puts them in place;
      // two bands paint the new picture into the gap behind them.
      plan.Add(Round(hx), 0, s, -hx, 0, 0, 0, hw, h, old_frame);
      plan.Add(Round(-hx), 0, s, hx, 0, hw, 0, w, h, old_frame);
      plan.folds[0].Init(hw - 1, 0, Ceil(hx), h, s, hx, 0, nf);
      plan.folds[1].Init(hw + 1, 0, -Ceil(hx), h, s + 1, -hx, 0, nf);
      plan.fold_count = 2;
      break;
    }
    case 11:
      plan.Add(-hw, -hh, s, hx, hy, 0, 0, hw, hh, nf);
      plan.Add(hw, -hh, s, -hx, hy, hw, 0, w, hh, nf);
      plan.Add(-hw, hh, s, hx, -hy, 0, hh, hw, h, nf);
      plan.Add(hw, hh, s, -hx, -hy, hw, hh, w, h, nf);
      break;
    case 12:
      plan.Add(-hw, 0, s, hx, 0, 0, 0, hw, hh, nf);
      plan.Add(0, -hh, s, 0, hy, hw, 0, w, hh, nf);
      plan.Add(0, hh, s, 0, -hy, 0, hh, hw, h, nf);
      plan.Add(hw, 0, s, -hx, 0, hw, hh, w, h, nf);
      break;
    case 13:
      for (int i = 1; i <= 5; ++i)
        plan.Add(0, -h, s, 0, sy, w * (2 * i - 2) / 10, 0, w * (2 * i - 1) / 10, h, nf);
      for (int i = 1; i <= 5; ++i)
        plan.Add(0, h, s, 0, -sy, w * (2 * i - 1) / 10, 0, w * 2 * i / 10, h, nf);
      break;
    case 14:
      for (int k = 1; k <= 10; ++k)
        plan.Add(0, Round(0.75 * dh * (k - 1) - k * dh), (k - 1) * q + s, 0, sy, w * (k - 1) / 10,
                 0, w * k / 10, h, nf);
      break;
    case 15:
      for (int i = 1; i <= 5; ++i)
        plan.Add(-w, 0, s, sx, 0, 0, h * (2 * i - 2) / 10, w, h * (2 * i - 1) / 10, nf);
      for (int i = 1; i <= 5; ++i)
        plan.Add(w, 0, s, -sx, 0, 0, h * (2 * i - 1) / 10, w, h * 2 * i / 10, nf);
      break;
    case 16:
      for (int k = 1; k <= 10; ++k)
        plan.Add(Round(0.75 * dw * (k - 1) - k * dw), 0, (k - 1) * q + s, sx, 0, 0,
                 h * (k - 1) / 10, w, h * k / 10, nf);
      break;
    case 17:
      plan.Add(0, -h, s, 0, sy, 0, 0, hw, h, nf);
      plan.Add(0, h, s, 0, -sy, hw, 0, w, h, nf);
      break;
    case 18:
      plan.Add(-w, 0, s, sx, 0, 0, 0, w, hh, nf);
      plan.Add(w, 0, s, -sx, 0, 0, hh, w, h, nf);
      break;
    case 19:
      for (int k = 1; k <= 10; ++k)
        plan.Add(Round(0.75 * dw * (k - 1) - k * dw), 0, (k - 1) * q + s, sx, 0, 0,
                 h * (k - 1) / 10, Round(dw - dw * ((k - 1) * 0.1)), h * k / 10, nf);
      for (int a = 1; a <= 10; ++a)
        plan.Add(Round(dw * a - 0.75 * dw * (a - 1)), 0, (a - 1) * q + s, -sx, 0,
                 Round(dw * (a * 0.1)), h * (10 - a) / 10, w, h * (11 - a) / 10, nf);
      break;
    case 20:
      for (int j = 1; j <= 10; ++j)
        plan.Add(0, Round(0.75 * dh * (j - 1) - j * dh), (j - 1) * q + s, 0, sy, w * (j - 1) / 10,
                 0, w * j / 10, Round(dh - dh * ((j - 1) * 0.1)), nf);
      // Each lower part starts one row above its split and overlaps the upper part.
      for (int a = 1; a <= 10; ++a)
        plan.Add(0, Round(dh * a - 0.75 * dh * (a - 1)), (a - 1) * q + s, 0, -sy, w * (10 - a) / 10,
                 Round(dh * (a * 0.1)) - 1, w * (11 - a) / 10, h, nf);
      break;
    case 21:
      for (int k = 1; k <= 10; ++k)
        plan.Add(-Ceil(dw / 10), 0, s, dw / 10 / s, 0, w * (k - 1) / 10, 0, w * k / 10, h, nf);
      break;
    case 22:
      for (int k = 1; k <= 10; ++k)
        plan.Add(Ceil(dw / 10), 0, s, -dw / 10 / s, 0, w * (k - 1) / 10, 0, w * k / 10, h, nf);
      break;
    default:
      break;
  }
}

}  // namespace

// Worker thread.
void TTransThread::PlaySlideEffect(int index) {
  const int steps = Steps();
  // The plan is a few kilobytes; keep it off the worker's stack.
  auto plan = std::make_unique<SlidePlan>();
  BuildSlidePlan(index, FrameWidth, FrameHeight, steps < 1 ? 1 : steps, NewFrame, OldFrame, *plan);
  if (plan->slide_count == 0) return;

  for (;;) {
    BeginFrame();
    bool more = false;
    for (int i = 0; i < plan->slide_count; ++i) {
      TSlide& slide = plan->slides[i];
      more |= slide.Step();
      if (slide.SrcRect == gfx::Rect{}) continue;
      SrcRect = slide.SrcRect;
      DestRect = slide.DestRect;
      if (slide.Bitmap == &OldFrame)
        CopyOldToCanvas();
      else
        CopyNewToCanvas();
    }
    for (int i = 0; i < plan->fold_count; ++i) {
      TFold& fold = plan->folds[i];
      more |= fold.Step();
      if (fold.SrcRect == gfx::Rect{}) continue;
      SrcRect = fold.SrcRect;
      DestRect = fold.DestRect;
      CopyNewToCanvas();
    }
    // Drawn first, then checked: a stop or the last step ends without a wait.
    if (!more || StopRequested()) break;
    WaitFrame();
  }
}

}  // namespace trans
