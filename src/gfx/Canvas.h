#pragma once

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace gfx {

// What the transition engine draws on: a window's surface, a preview control, or an
// off-screen image in tests and tools. Implementations are used from one thread only
// (the engine marshals its calls onto the owner's thread).
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Copies src_rect of src onto dst_rect of the canvas, stretching when the two sizes
  // differ; a plain block copy (no blending). Parts outside the canvas are clipped.
  virtual void CopyRect(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect) = 0;

  // Reads rect r of the canvas into the same rect of dst (dst keeps what lies outside the
  // canvas or outside r).
  virtual void ReadRect(const Rect& r, Bitmap32& dst) const = 0;

  // Shows the whole of frame, an opaque picture, at the canvas's origin: what
  // CopyRect(frame.BoundsRect(), frame, frame.BoundsRect()) shows. A canvas may take
  // frame's pixels instead of copying them and hand its previous ones back in frame (same
  // size, any content), so only callers that compose every pixel of every frame use it:
  // a full-frame copy is the largest cost of such a frame on a large screen.
  virtual void ShowWholeFrame(Bitmap32& frame) {
    CopyRect(frame.BoundsRect(), frame, frame.BoundsRect());
  }

  // Shows what a block copy (no blending) of src_rect of src stretched with filter into
  // dst_rect of via, then a copy of that part of via onto the canvas, shows; via is the
  // caller's bitmap at the canvas's origin. A canvas that can stretch straight onto what it
  // shows skips via (leaving it as it was): at 4K the second copy costs as much as the
  // stretch.
  virtual void StretchCopyVia(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect,
                              StretchFilter filter, Bitmap32& via) {
    via.StretchCopy(dst_rect, src_rect, src, filter);
    const Rect shown = Intersect(dst_rect, via.BoundsRect());
    if (!shown.IsEmpty()) CopyRect(shown, via, shown);
  }
};

}  // namespace gfx
