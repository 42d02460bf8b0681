// Effects 115 to 120: whole-picture fades, and wipes whose edge is a soft band.
#include <algorithm>
#include <cstdint>

#include "trans/Engine.h"
#include "trans/Fold.h"
#include "trans/FoldFade.h"
#include "trans/Rounding.h"
#include "trans/TransThread.h"

namespace trans {

// Worker thread. Composes every frame in Scratch by the bitmap's blend with a master
// opacity that rises by 765 / steps per frame, and copies the whole frame to the canvas.
// Stop flags are checked before each frame; the engine's final copy brings the new
// picture to full strength.
void TTransThread::PlayFadeEffect(int index) {
  if (index != 1 && index != 2) return;
  if (FrameWidth <= 0 || FrameHeight <= 0) return;
  const bool to_black = index == 2;
  const int steps = std::max(1, TransitionSteps.load());
  const int d = std::max(1, 765 / steps);
  const gfx::Rect whole = NewFrame.BoundsRect();

  // The master opacity alone must decide the blend, whatever alpha the pictures carry:
  // the source must be opaque, and so must the picture under it, because the bitmap's
  // blend weighs a see-through destination by its alpha while the screen ignores alpha.
  NewFrame.SetDrawMode(gfx::DrawMode::kBlend);
  NewFrame.ResetAlpha();
  OldFrame.ResetAlpha();
  if (to_black) OldFrame.SetDrawMode(gfx::DrawMode::kBlend);

  for (int v = d; v < 255; v += d) {
    if (StopRequested()) return;
    BeginFrame();
    if (!to_black) {
      Scratch.CopyRect(0, 0, whole, OldFrame);
      NewFrame.SetMasterAlpha(static_cast<uint8_t>(v));
      Scratch.Draw(0, 0, NewFrame);
    } else {
      // Opaque black, so the screen shows black however the canvas treats alpha.
      Scratch.Clear(gfx::kOpaqueBlack);
      if (v < 127) {
        const int old_opacity = 255 - 2 * v;
        OldFrame.SetMasterAlpha(static_cast<uint8_t>(old_opacity));
        Scratch.Draw(0, 0, OldFrame);
      } else {
        const int new_opacity = std::min(255, 2 * v - 254);
        NewFrame.SetMasterAlpha(static_cast<uint8_t>(new_opacity));
        if (new_opacity != 0) Scratch.Draw(0, 0, NewFrame);
      }
    }
    SrcRect = DestRect = whole;
    CopyScratchToCanvas();
    if (v + d < 255) WaitFrame();  // no wait after the last frame
  }
}

// Worker thread. A hard band paints the new picture; right ahead of it a soft band blends
// the new picture over a fresh copy of the old one, opaque at the hard edge and clear at
// its far side, so the soft edge travels with the wipe instead of piling up.
void TTransThread::PlayFadeUnfoldEffect(int index) {
  if (index < 1 || index > 4) return;
  if (FrameWidth <= 0 || FrameHeight <= 0) return;
  const int s = std::max(1, TransitionSteps.load());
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
      const gfx::Rect dest = gfx::Intersect(
          r, gfx::MakeRect(origin.X, origin.Y, origin.X + band.Band.Width(),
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
