#include "gfx/RecordingCanvas.h"

namespace gfx {

void RecordingCanvas::CopyRect(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect) {
  copies_.push_back(Copy{dst_rect, src_rect, &src});
  image_.StretchCopy(dst_rect, src_rect, src, StretchFilter::kNearest);
}

void RecordingCanvas::ReadRect(const Rect& r, Bitmap32& dst) const {
  // Only what lies inside r, the canvas and dst is read; the rest of dst is kept.
  const Rect c = Intersect(r, image_.BoundsRect());
  if (c.IsEmpty()) return;
  dst.CopyRect(c.Left, c.Top, c, image_);
}

}  // namespace gfx
