// Effects 115 to 120: whole-picture fades, and wipes whose edge is a soft band.
#include <algorithm>
#include <cstdint>

#include "gfx/RowBands.h"
#include "trans/Engine.h"
#include "trans/FadeRows.h"
#include "trans/Fold.h"
#include "trans/FoldFade.h"
#include "trans/Rounding.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. Composes every frame in Scratch: the new picture at an opacity that
// rises by 765 / steps per frame over a fresh copy of the old one (or, fading to black,
// either picture over black), and shows the whole frame on the canvas. Stop flags are
// checked before each frame; the engine's final copy brings the new picture to full
// strength. The row kernels give what a plain copy followed by the bitmap's blend at that
// master opacity gives, with both pictures taken as opaque (the screen ignores alpha, so
// a see-through pixel must not weaken the blend), in one pass instead of two.
void TTransThread::PlayFadeEffect(int index) {
  if (index != 1 && index != 2) return;
  if (FrameWidth <= 0 || FrameHeight <= 0) return;
  const bool to_black = index == 2;
  const int steps = std::max(1, Steps());
  const int d = std::max(1, 765 / steps);
  const size_t w = static_cast<size_t>(FrameWidth);

  for (int v = d; v < 255; v += d) {
    if (StopRequested()) return;
    BeginFrame();
    // The rows are independent; a large frame is blended over the pool's threads.
    if (!to_black) {
      gfx::ForEachRowBand(FrameHeight, w, [&](int first, int end) {
        for (int y = first; y < end; ++y)
          CrossfadeRow(Scratch.Row(y), OldFrame.Row(y), NewFrame.Row(y), w, v);
      });
    } else {
      // The old picture fades out to black, then the new one comes in from black.
      const gfx::Bitmap32& picture = v < 127 ? OldFrame : NewFrame;
      const int opacity = v < 127 ? 255 - 2 * v : std::min(255, 2 * v - 254);
      if (opacity == 0) {
        Scratch.Clear(gfx::kOpaqueBlack);
      } else {
        gfx::ForEachRowBand(FrameHeight, w, [&](int first, int end) {
          for (int y = first; y < end; ++y)
            FadeToBlackRow(Scratch.Row(y), picture.Row(y), w, opacity);
        });
      }
    }
    // Every pixel is composed anew: the canvas may take the frame instead of a copy.
    ShowScratchFrame();
    if (v + d < 255) WaitFrame();  // no wait after the last frame
  }
}

// Worker thread. A hard band paints the new picture; right ahead of it a soft band blends
// the new picture over a fresh copy of the old one, opaque at the hard edge and clear at
// its far side, so the soft edge travels with the wipe instead of piling up.
void TTransThread::PlayFadeUnfoldEffect(int index) {
  if (index < 1 || index > 4) return;
  if (FrameWidth <= 0 || FrameHeight <= 0) return;
  const int s = std::max(1, Steps());
  const int w = FrameWidth, h = FrameHeight;
  const double sx = static_cast<double>(w) / s, sy = static_cast<double>(h) / s;
  const int u = Ceil(sx), v = Ceil(sy);
  const int tw = Ceil(w * 0.1), th = Ceil(h * 0.1);

  TFold fold;
  TFoldFade band;
  switch (index) {
    case 1:  // Fade Unfold From Left
      fold.Init(0, 0, u, h, s, sx, 0, NewFrame);
      band.Init(u, 0, tw, h, s, sx, 0, NewFrame, 1);
      break;
    case 2:  // Fade Unfold From Right
      fold.Init(w, 0, -u, h, s + 1, -sx, 0, NewFrame);
      band.Init(w - u - tw, 0, tw, h, s, -sx, 0, NewFrame, 2);
      break;
    case 3:  // Fade Unfold From Up
      fold.Init(0, 0, w, v, s, 0, sy, NewFrame);
      band.Init(0, v, w, th, s, 0, sy, NewFrame, 3);
      break;
    default:  // 4, Fade Unfold From Bottom
      fold.Init(0, h, w, -v, s + 1, 0, -sy, NewFrame);
      band.Init(0, h - v - th, w, th, s, 0, -sy, NewFrame, 4);
      break;
  }
  Scratch.SetDrawMode(gfx::DrawMode::kBlend);
  // The soft band is blended over the old picture; an opaque one blends by the ramp alone.
  OldFrame.ResetAlpha();

  for (;;) {
    BeginFrame();
    const bool more = fold.Step();
    SrcRect = fold.SrcRect;
    DestRect = fold.DestRect;
    CopyNewToCanvas();

    band.Step();  // the soft band never decides the effect's length
    const gfx::Rect r = band.SrcRect;
    if (!r.IsEmpty()) {
      Scratch.CopyRect(r.Left, r.Top, r, OldFrame);
      // The band bitmap sits at the band's own place on the frame, so a band poking out
      // past an edge loses its outside part instead of sliding its ramp to the edge.
      const gfx::Point origin = band.BandOrigin();
      const gfx::Rect dest =
          gfx::Intersect(r, gfx::MakeRect(origin.X, origin.Y, origin.X + band.Band.Width(),
                                          origin.Y + band.Band.Height()));
      if (!dest.IsEmpty()) {
        const gfx::Rect from = gfx::MakeRect(dest.Left - origin.X, dest.Top - origin.Y,
                                             dest.Right - origin.X, dest.Bottom - origin.Y);
        Scratch.Draw(dest.Left, dest.Top, from, band.Band);
      }
    }
    SrcRect = DestRect = r;
    CopyScratchToCanvas();

    if (!more || StopRequested()) return;
    WaitFrame();
  }
}

}  // namespace trans
