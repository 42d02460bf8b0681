#include "slideshow/BitmapHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include <QImage>

#include "gfx/BitmapImage.h"
#include "gfx/PixelRows.h"

namespace slideshow {

namespace {

// Nearest integer, ties to even: the default floating-point rounding mode.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

gfx::Rect FitRect(int dest_w, int dest_h, int src_w, int src_h) {
  if (dest_w == 0 || dest_h == 0 || src_w == 0 || src_h == 0) {
    return gfx::Rect{0, 0, dest_w, dest_h};
  }
  int w = 0;
  int h = 0;
  // Ties take the width-limited branch, so an exact fit keeps the full width.
  if (static_cast<double>(src_w) / src_h >= static_cast<double>(dest_w) / dest_h) {
    w = dest_w;
    h = RoundHalfEven(static_cast<double>(int64_t{dest_w} * src_h) / src_w);
  } else {
    h = dest_h;
    w = RoundHalfEven(static_cast<double>(int64_t{dest_h} * src_w) / src_h);
  }
  const int left = (dest_w - w) / 2;
  const int top = (dest_h - h) / 2;
  return gfx::Rect{left, top, left + w, top + h};
}

gfx::Rect AnchoredRect(int dest_w, int dest_h, int w, int h, int32_t anchor, int x, int y) {
  // Offsets come from the package and may be anything: computed in 64 bits and held to a
  // range far off any screen, so that neither the corners nor later margins overflow.
  int64_t left = 0;
  int64_t top = 0;
  const int64_t dw = dest_w, dh = dest_h, ww = w, hh = h, xx = x, yy = y;
  switch (anchor) {
    case kAnchorTopLeft:
      left = xx;
      top = yy;
      break;
    case kAnchorTopRight:
      left = dw - ww - xx;
      top = yy;
      break;
    case kAnchorTopCentre:
      left = (dw - ww) / 2 + xx;
      top = yy;
      break;
    case kAnchorBottomLeft:
      left = xx;
      top = dh - hh - yy;
      break;
    case kAnchorBottomRight:
      left = dw - ww - xx;
      top = dh - hh - yy;
      break;
    case kAnchorBottomCentre:
      left = (dw - ww) / 2 + xx;
      top = dh - hh - yy;
      break;
    default:
      left = (dw - ww) / 2 + xx;
      top = (dh - hh) / 2 + yy;
      break;
  }
  const int l = static_cast<int>(std::clamp<int64_t>(left, -kFarOffScreen, kFarOffScreen));
  const int t = static_cast<int>(std::clamp<int64_t>(top, -kFarOffScreen, kFarOffScreen));
  return gfx::Rect{l, t, l + w, t + h};
}

gfx::Rect AnchoredRect(const gfx::Bitmap32& dest, const gfx::Bitmap32& src, int32_t anchor, int x,
                       int y) {
  return AnchoredRect(dest.Width(), dest.Height(), src.Width(), src.Height(), anchor, x, y);
}

void DrawAnchored(gfx::Bitmap32& dest, gfx::Bitmap32& src, int32_t anchor, int x, int y) {
  src.SetDrawMode(gfx::DrawMode::kBlend);
  dest.DrawStretched(AnchoredRect(dest, src, anchor, x, y), src);
}

void ApplyImageEffects(gfx::Bitmap32& bitmap, int32_t flags) {
  if (flags & kEffectMirror) bitmap.FlipHorz();
  if (flags & kEffectFlip) bitmap.FlipVert();
  if (flags & kEffectGreyscale) ConvertToGrey(bitmap);
}

gfx::Rect ImageEffectsMoveRect(const gfx::Rect& r, int w, int h, int32_t flags) {
  gfx::Rect out = r;
  if (flags & kEffectMirror) {
    out.Left = w - r.Right;
    out.Right = w - r.Left;
  }
  if (flags & kEffectFlip) {
    out.Top = h - r.Bottom;
    out.Bottom = h - r.Top;
  }
  return out;
}

namespace {

// 0.3 b + 0.6 g + 0.1 r = (3 b + 6 g + r) / 10 exactly; integer arithmetic keeps the halves
// exact, where floating-point weights would round some of them the wrong way.
inline gfx::Pixel GreyPixel(gfx::Pixel px) {
  const uint32_t sum = 3 * (px & 0xFF) + 6 * ((px >> 8) & 0xFF) + ((px >> 16) & 0xFF);
  // sum <= 2550: (x * 6554) >> 16 equals x / 10 over that range.
  const uint32_t up = ((sum + 5) * 6554) >> 16;  // round half up
  const uint32_t down = (sum * 6554) >> 16;
  const uint32_t is_half = (sum - down * 10) == 5;
  const uint32_t v = up - (is_half & up & 1);  // a half goes to the even neighbour
  return (px & 0xFF000000u) | (v << 16) | (v << 8) | v;
}

}  // namespace

void KeyOutColor(gfx::Bitmap32& bitmap, gfx::Pixel back_color) {
  const gfx::Pixel keyed = back_color & 0x00FFFFFFu;
  for (int y = 0; y < bitmap.Height(); ++y) {
    gfx::Pixel* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (gfx::AlphaOf(row[x]) == 0) row[x] = keyed;
    }
  }
}

void ConvertToGrey(gfx::Bitmap32& bitmap) {
  const size_t count = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  gfx::Pixel* p = bitmap.Bits();
  size_t i = 0;
  // Blocks of a fixed length let the compiler vectorise at the default optimisation level
  // (twice as fast here); the tail goes one pixel at a time.
  for (; i + 8 <= count; i += 8) {
    gfx::Pixel* block = p + i;
    for (int k = 0; k < 8; ++k) block[k] = GreyPixel(block[k]);
  }
  for (; i < count; ++i) p[i] = GreyPixel(p[i]);
}

void ApplyAlphaMask(gfx::Bitmap32& target, const gfx::Bitmap32* mask) {
  if (mask == nullptr || target.Empty()) return;
  if (mask->Width() == target.Width() && mask->Height() == target.Height()) {
    // Same size: what drawing the mask onto an empty bitmap would leave, computed in place
    // without the full-size temporary (an opaque copy, or the blend over transparent black).
    const bool blend = mask->GetDrawMode() == gfx::DrawMode::kBlend;
    const uint32_t master = mask->MasterAlpha();
    for (int y = 0; y < target.Height(); ++y) {
      gfx::Pixel* row = target.Row(y);
      const gfx::Pixel* grey = mask->Row(y);
      for (int x = 0; x < target.Width(); ++x) {
        const gfx::Pixel m = grey[x];
        // An opaque mask pixel at full master opacity blends to itself.
        const bool as_is = !blend || (master == 255 && (m >> 24) == 255);
        const gfx::Pixel g = as_is ? m : gfx::BlendPixel(m, 0, master);
        row[x] = (row[x] & 0x00FFFFFFu) | ((g & 0xFFu) << 24);
      }
    }
    return;
  }
  gfx::Bitmap32 stretched(target.Width(), target.Height());
  try {
    stretched.DrawStretched(target.BoundsRect(), *mask);
  } catch (const std::exception&) {
    // The merge goes on with whatever was drawn; undrawn parts read as black.
  }
  for (int y = 0; y < target.Height(); ++y) {
    gfx::Pixel* row = target.Row(y);
    const gfx::Pixel* grey = stretched.Row(y);
    for (int x = 0; x < target.Width(); ++x) {
      row[x] = (row[x] & 0x00FFFFFFu) | ((grey[x] & 0xFFu) << 24);
    }
  }
}

namespace {

// src drawn (stretched) into src_rect, the mask stretched into mask_rect.
void BlendThroughMask(gfx::Bitmap32& src, gfx::Bitmap32& dst, const gfx::Rect& src_rect,
                      const gfx::Rect& mask_rect, gfx::Bitmap32* mask, bool make_opaque) {
  src.SetFilter(gfx::StretchFilter::kLinear);
  src.SetDrawMode(gfx::DrawMode::kBlend);
  if (make_opaque && mask == nullptr) {
    // An opaque picture over the transparent layer leaves its own pixels there, and those
    // cover the frame's: the same pixels as the layered blend below, in one pass, made
    // opaque as they are written.
    try {
      dst.StretchCopyOpaque(src_rect, src.BoundsRect(), src, gfx::StretchFilter::kLinear);
    } catch (const std::exception&) {
      // Out of memory for the stretch's tables: the slide keeps the backdrop.
    }
    return;
  }
  if (make_opaque) src.ResetAlpha();
  // Every slide needs these two frame-sized layers. Fresh allocations of that size cost a
  // page fault per 4 KiB each time (tens of milliseconds a slide), so the main thread keeps
  // one pair and only clears it.
  static thread_local gfx::Bitmap32 layer;
  static thread_local gfx::Bitmap32 mask_layer;
  try {
    layer.SetSize(dst.Width(), dst.Height());
    layer.SetDrawMode(gfx::DrawMode::kBlend);
    if (mask != nullptr) {
      // Black outside mask_rect hides the layer there; inside, the mask's grey sets opacity.
      mask_layer.SetSize(layer.Width(), layer.Height());
      mask->SetDrawMode(gfx::DrawMode::kBlend);
      mask_layer.SetDrawMode(gfx::DrawMode::kBlend);
      mask_layer.Clear(gfx::kOpaqueBlack);
      mask->SetFilter(gfx::StretchFilter::kLinear);
      try {
        mask_layer.DrawStretched(mask_rect, *mask);
      } catch (const std::exception&) {
        mask_layer.StretchCopy(mask_rect, mask->BoundsRect(), *mask, gfx::StretchFilter::kNearest);
      }
      layer.DrawStretched(src_rect, src);
      ApplyAlphaMask(layer, &mask_layer);
    } else {
      layer.DrawStretched(src_rect, src);
    }
    dst.Draw(0, 0, layer);
  } catch (const std::exception&) {
    try {
      dst.DrawStretched(src_rect, src);
    } catch (const std::exception&) {
      // Nothing more to try: the slide keeps the backdrop.
    }
  }
}

}  // namespace

void BlendPicture(gfx::Bitmap32& src, gfx::Bitmap32& dst, const gfx::Rect& rect,
                  gfx::Bitmap32* mask, bool make_opaque) {
  BlendThroughMask(src, dst, rect, rect, mask, make_opaque);
}

void BlendPicturePart(gfx::Bitmap32& src, gfx::Bitmap32& dst, const gfx::Rect& rect,
                      const gfx::Rect& part, gfx::Bitmap32* mask, bool make_opaque) {
  const gfx::Rect placed{rect.Left + part.Left, rect.Top + part.Top, rect.Left + part.Right,
                         rect.Top + part.Bottom};
  BlendThroughMask(src, dst, placed, rect, mask, make_opaque);
}

void BlendGraphic(const QImage& graphic, gfx::Bitmap32& dst, const gfx::Rect& rect,
                  gfx::Bitmap32* mask, bool make_opaque) {
  gfx::Bitmap32 picture;
  gfx::AssignFromImage(picture, graphic);
  if (picture.Empty()) return;
  BlendPicture(picture, dst, rect, mask, make_opaque);
}

void DrawGraphicOnCanvas(const QImage& graphic, QImage& canvas, const gfx::Rect& rect, int width,
                         int height, gfx::Bitmap32* mask, bool make_opaque) {
  if (width <= 0 || height <= 0) return;
  try {
    gfx::Bitmap32 bitmap(width, height);
    gfx::CopyFromImage(bitmap, 0, 0, canvas, bitmap.BoundsRect());
    if (!rect.IsEmpty()) {
      try {
        BlendGraphic(graphic, bitmap, rect, mask, make_opaque);
      } catch (const std::exception&) {
        // The canvas gets its own pixels back.
      }
    }
    gfx::CopyToImage(bitmap, canvas);
  } catch (const std::exception&) {
    // Out of memory for the work bitmap: the canvas stays as it was.
  }
}

}  // namespace slideshow
