#pragma once

#include <cstdint>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

class QImage;

namespace slideshow {

// Stateless helpers shared by the slide composition, the backdrop, the logo and the GIF
// frames. All run on the main thread; none reports an error: a failed step falls back to
// a simpler drawing or is skipped, and the caller's bitmaps stay valid.

// Anchor codes for the logo and the captions; any other value centres on both axes.
enum AnchorCode : int32_t {
  kAnchorTopLeft = 0,
  kAnchorTopRight = 1,
  kAnchorTopCentre = 2,
  kAnchorBottomLeft = 3,
  kAnchorBottomRight = 4,
  kAnchorBottomCentre = 5,
};

// Image-effect flags of a slide item, applied in this order.
enum ImageEffectFlags : int32_t {
  kEffectMirror = 1,     // each row reversed
  kEffectFlip = 2,       // row order reversed
  kEffectGreyscale = 4,  // ConvertToGrey
};

// The largest rectangle with the source's aspect ratio inside dest_w x dest_h, centred.
// Any zero argument gives the whole destination.
gfx::Rect FitRect(int dest_w, int dest_h, int src_w, int src_h);

// A w x h rectangle placed on a dest_w x dest_h area by the anchor code; x, y are offsets
// (measured inward from the right or bottom edge for those anchors). Nothing is clipped,
// but a corner further than kFarOffScreen from the area's origin is held there (it is off
// any screen either way), so w and h up to that size never overflow the rectangle.
inline constexpr int kFarOffScreen = 1 << 28;
gfx::Rect AnchoredRect(int dest_w, int dest_h, int w, int h, int32_t anchor, int x, int y);
gfx::Rect AnchoredRect(const gfx::Bitmap32& dest, const gfx::Bitmap32& src, int32_t anchor, int x,
                       int y);

// Draws src unscaled onto dest at its anchored place, blended by src's alpha (src's draw
// mode is set to blend).
void DrawAnchored(gfx::Bitmap32& dest, gfx::Bitmap32& src, int32_t anchor, int x, int y);

// Mirror (bit 0), flip (bit 1) and greyscale (bit 2), in that order, in place.
void ApplyImageEffects(gfx::Bitmap32& bitmap, int32_t flags);

// Where rect r of a w x h picture ends up once ApplyImageEffects has mirrored or flipped
// it. Its own inverse: it also gives the part of the original that lands on r.
gfx::Rect ImageEffectsMoveRect(const gfx::Rect& r, int w, int h, int32_t flags);

// Makes the transparent pixels of a decoded GIF frame (alpha 0: Qt's reader has already
// turned the file's transparent colour into transparency) into back_color with alpha 0,
// so that where linear stretching mixes them into their neighbours they mix in the
// backdrop's main colour rather than black.
void KeyOutColor(gfx::Bitmap32& bitmap, gfx::Pixel back_color);

// Grey value round(0.3 * blue + 0.6 * green + 0.1 * red), halves to even, into the three
// colour bytes; alpha kept.
void ConvertToGrey(gfx::Bitmap32& bitmap);

// Sets every alpha byte of target to the blue byte of mask stretched over target (white
// opaque, black transparent). Nothing happens without a mask.
void ApplyAlphaMask(gfx::Bitmap32& target, const gfx::Bitmap32* mask);

// Blends src, stretched (linear filter) into rect, onto dst through the optional grey
// mask, which is stretched into the same rect; outside rect dst is untouched. With
// make_opaque src is drawn as if its alpha were 255 (and made so, where there is a mask).
// src's filter and draw mode and the mask's filter and draw mode are set as the blend
// needs them (linear, blend) and stay so.
void BlendPicture(gfx::Bitmap32& src, gfx::Bitmap32& dst, const gfx::Rect& rect,
                  gfx::Bitmap32* mask, bool make_opaque);

// The same for src holding only `part` of a picture (in the picture's own pixels, src's
// size) whose whole is placed unscaled at rect: src goes to part's place within rect, and
// the mask is stretched over the whole of rect, so the frame shows what BlendPicture of
// the whole picture shows wherever part reaches.
void BlendPicturePart(gfx::Bitmap32& src, gfx::Bitmap32& dst, const gfx::Rect& rect,
                      const gfx::Rect& part, gfx::Bitmap32* mask, bool make_opaque);

// The same for a loaded picture of any format.
void BlendGraphic(const QImage& graphic, gfx::Bitmap32& dst, const gfx::Rect& rect,
                  gfx::Bitmap32* mask, bool make_opaque);

// Blends graphic into rect of an ordinary image (one whose pixels are not a Bitmap32):
// its area (0, 0, width, height) is read, blended and written back. An empty rect writes
// the image's own pixels back unchanged.
void DrawGraphicOnCanvas(const QImage& graphic, QImage& canvas, const gfx::Rect& rect, int width,
                         int height, gfx::Bitmap32* mask, bool make_opaque);

}  // namespace slideshow
