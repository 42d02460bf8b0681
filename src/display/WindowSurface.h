#pragma once

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace display {

// Copies src_rect of src onto dst_rect of a window's surface (stretched with nearest
// pixels when the sizes differ, clipped to the surface) with every copied pixel made
// opaque, as a window has no alpha. An unscaled copy does both in one pass over the
// pixels: at 4K a frame's copy is the largest cost of a transition's frame on the main
// thread. Returns the part of the surface that changed (empty when nothing did).
gfx::Rect CopyToWindowSurface(gfx::Bitmap32& surface, const gfx::Rect& dst_rect,
                              const gfx::Bitmap32& src, const gfx::Rect& src_rect);

// Shows frame, opaque and placed at the origin, as a canvas's ShowWholeFrame does: a frame
// of the surface's size becomes the surface without a copy (frame gets the old pixels),
// any other is copied. Returns the part of the surface that changed.
gfx::Rect ShowWholeFrameOnWindowSurface(gfx::Bitmap32& surface, gfx::Bitmap32& frame);

// A canvas's StretchCopyVia on a window's surface: the stretch goes straight onto the
// surface, made opaque as it is written, when via has the surface's size and src_rect
// lies inside src; otherwise through via as the canvas's default does. Returns the part of
// the surface that changed.
gfx::Rect StretchOntoWindowSurface(gfx::Bitmap32& surface, const gfx::Rect& dst_rect,
                                   const gfx::Bitmap32& src, const gfx::Rect& src_rect,
                                   gfx::StretchFilter filter, gfx::Bitmap32& via);

}  // namespace display
