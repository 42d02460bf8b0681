#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Rect.h"

namespace gfx {

enum class DrawMode { kOpaque, kBlend };
enum class StretchFilter { kNearest, kLinear };

// A width x height block of 32-bit pixels (B, G, R, A from the lowest address), rows
// packed without padding. Created empty: every byte 0, transparent black.
// Qt-free on purpose: the transition engine and the package tools use it on any thread.
// The bridge to QImage/QPainter lives in gfx/BitmapImage.h.
class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }

  // Resizes and clears to 0; negative sizes count as 0.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  Rect BoundsRect() const { return Rect{0, 0, width_, height_}; }

  Pixel* Bits() { return pixels_.data(); }
  const Pixel* Bits() const { return pixels_.data(); }
  Pixel* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

  void Clear(Pixel color);
  void ResetAlpha();  // every alpha byte := 255

  Pixel GetPixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, Pixel p) { Row(y)[x] = p; }
  // Bounds-checked read: 0 outside the bitmap.
  Pixel GetPixelS(int x, int y) const;

  DrawMode GetDrawMode() const { return draw_mode_; }
  void SetDrawMode(DrawMode m) { draw_mode_ = m; }
  uint8_t MasterAlpha() const { return master_alpha_; }
  void SetMasterAlpha(uint8_t a) { master_alpha_ = a; }
  StretchFilter Filter() const { return filter_; }
  void SetFilter(StretchFilter f) { filter_ = f; }

  // Fills r (clipped) with color, no blending.
  void FillRect(const Rect& r, Pixel color);

  // Draws src (whole or src_rect) onto this bitmap with its top-left at (x, y), using
  // src's draw mode and master alpha. Clipped on both sides. Opaque mode copies the
  // pixels as they are (master alpha unused). Blend mode uses a = source alpha * master
  // / 255: colour = src * a + dst * (1 - a) on an opaque destination; on a destination
  // that is partly transparent the two colours are weighted by their own opacities, and
  // the alpha becomes a + dst alpha * (1 - a). Pixel arithmetic in gfx/PixelRows.h.
  void Draw(int x, int y, const Bitmap32& src);
  void Draw(int x, int y, const Rect& src_rect, const Bitmap32& src);
  // Draws src (whole or src_rect) stretched into dst_rect, by src's draw mode, master
  // alpha and stretch filter. Equal sizes take the unscaled path.
  void DrawStretched(const Rect& dst_rect, const Bitmap32& src);
  void DrawStretched(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src);

  // Copies pixels of src_rect in src to the same-sized rectangle at (x, y), ignoring
  // draw modes (a block copy). Clipped on both sides; src may be this bitmap.
  void CopyRect(int x, int y, const Rect& src_rect, const Bitmap32& src);
  // Block copy of src_rect stretched into dst_rect with the given filter, ignoring src's
  // draw mode and master alpha (what a canvas does with a stretched copy).
  void StretchCopy(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                   StretchFilter filter);
  // StretchCopy with every pixel it writes made opaque (alpha 255), in the same pass.
  void StretchCopyOpaque(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                         StretchFilter filter);

  // Keeps only r (clipped to the bitmap) of the pixels, in the same memory: no allocation,
  // one move of the kept rows. Nothing kept leaves the bitmap empty.
  void CropTo(const Rect& r);

  void FlipHorz();  // each row reversed, in place
  void FlipVert();  // row order reversed, in place

  // Pixels and drawing settings.
  void Assign(const Bitmap32& other);
  // Exchanges size and pixels with other, without copying any; drawing settings stay.
  void SwapPixels(Bitmap32& other);

 private:
  // Makes room for count pixels (contents undefined) in memory of its own when the present
  // block is too small or far too large.
  void Reserve(size_t count);
  void StretchImpl(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src, bool blend,
                   bool linear, uint32_t master, bool opaque = false);

  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
  DrawMode draw_mode_ = DrawMode::kOpaque;
  uint8_t master_alpha_ = 255;
  StretchFilter filter_ = StretchFilter::kNearest;
};

}  // namespace gfx
