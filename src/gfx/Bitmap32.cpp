#include "gfx/Bitmap32.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gfx/PixelRows.h"

namespace gfx {

namespace {

// The part of an unscaled copy that lies inside both bitmaps: destination rect and the
// source's top-left. Empty dst when nothing is visible.
struct ClippedCopy {
  Rect dst;
  int src_x = 0;
  int src_y = 0;
};

ClippedCopy ClipCopy(int x, int y, const Rect& src_rect, const Rect& src_bounds,
                     const Rect& dst_bounds) {
  ClippedCopy out;
  const Rect s = Intersect(src_rect, src_bounds);
  if (s.IsEmpty()) return out;
  // Moving the source's edges inward moves the destination with them.
  x += s.Left - src_rect.Left;
  y += s.Top - src_rect.Top;
  const Rect d = Intersect(Rect{x, y, x + s.Width(), y + s.Height()}, dst_bounds);
  if (d.IsEmpty()) return out;
  out.dst = d;
  out.src_x = s.Left + (d.Left - x);
  out.src_y = s.Top + (d.Top - y);
  return out;
}

// A transition streams whole frames through the processor every frame. In 2 MB pages a
// 4K frame needs 17 address translations instead of 8,000, and each miss of the
// translation cache is a walk of the page tables (two tables deep in a virtual machine).
// Only a hint: the system may ignore it, and the memory works the same either way. It is
// given before the pages are first touched, when the system can still hand out large ones.
void AdviseLargePages(const void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace

void Bitmap32::Reserve(size_t count) {
  // Give back the memory of a much larger picture (a 4K frame is 33 MB).
  if (count < pixels_.capacity() / 2) std::vector<Pixel>().swap(pixels_);
  if (count <= pixels_.capacity()) return;
  std::vector<Pixel>().swap(pixels_);  // the old block goes before the new one comes
  pixels_.reserve(count);
  AdviseLargePages(pixels_.data(), count * sizeof(Pixel));
}

void Bitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  // Should the memory run out, the bitmap is left empty rather than with a size its
  // pixels do not have.
  width_ = height_ = 0;
  const size_t count = static_cast<size_t>(width) * height;
  Reserve(count);
  pixels_.assign(count, 0);
  width_ = width;
  height_ = height;
}

void Bitmap32::Assign(const Bitmap32& other) {
  if (&other == this) return;
  width_ = height_ = 0;
  Reserve(other.pixels_.size());
  pixels_.assign(other.pixels_.begin(), other.pixels_.end());
  width_ = other.width_;
  height_ = other.height_;
  draw_mode_ = other.draw_mode_;
  master_alpha_ = other.master_alpha_;
  filter_ = other.filter_;
}

void Bitmap32::Clear(Pixel color) { std::fill(pixels_.begin(), pixels_.end(), color); }

void Bitmap32::ResetAlpha() {
  for (Pixel& p : pixels_) p |= 0xFF000000u;
}

Pixel Bitmap32::GetPixelS(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return GetPixel(x, y);
}

void Bitmap32::FillRect(const Rect& r, Pixel color) {
  const Rect c = Intersect(r, BoundsRect());
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) std::fill(Row(y) + c.Left, Row(y) + c.Right, color);
}

void Bitmap32::Draw(int x, int y, const Bitmap32& src) { Draw(x, y, src.BoundsRect(), src); }

void Bitmap32::Draw(int x, int y, const Rect& src_rect, const Bitmap32& src) {
  if (src.draw_mode_ == DrawMode::kOpaque) {
    CopyRect(x, y, src_rect, src);
    return;
  }
  const uint32_t master = src.master_alpha_;
  if (master == 0) return;
  const ClippedCopy c = ClipCopy(x, y, src_rect, src.BoundsRect(), BoundsRect());
  if (c.dst.IsEmpty()) return;
  const int w = c.dst.Width();
  if (&src == this) {
    // Blending a bitmap onto itself reads pixels the loop may already have written.
    const Bitmap32 copy = src;
    Draw(x, y, src_rect, copy);
    return;
  }
  for (int row = 0; row < c.dst.Height(); ++row) {
    BlendRow(Row(c.dst.Top + row) + c.dst.Left, src.Row(c.src_y + row) + c.src_x, w, master);
  }
}

void Bitmap32::CopyRect(int x, int y, const Rect& src_rect, const Bitmap32& src) {
  const ClippedCopy c = ClipCopy(x, y, src_rect, src.BoundsRect(), BoundsRect());
  if (c.dst.IsEmpty()) return;
  const size_t bytes = static_cast<size_t>(c.dst.Width()) * sizeof(Pixel);
  const int h = c.dst.Height();
  // Within one bitmap a copy downwards must walk rows bottom-up so that no source row is
  // overwritten before it is read; memmove covers the overlap inside a row.
  if (&src == this && c.dst.Top > c.src_y) {
    for (int row = h - 1; row >= 0; --row) {
      std::memmove(Row(c.dst.Top + row) + c.dst.Left, src.Row(c.src_y + row) + c.src_x, bytes);
    }
    return;
  }
  for (int row = 0; row < h; ++row) {
    std::memmove(Row(c.dst.Top + row) + c.dst.Left, src.Row(c.src_y + row) + c.src_x, bytes);
  }
}

void Bitmap32::DrawStretched(const Rect& dst_rect, const Bitmap32& src) {
  DrawStretched(dst_rect, src.BoundsRect(), src);
}

void Bitmap32::DrawStretched(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src) {
  if (dst_rect.Width() == src_rect.Width() && dst_rect.Height() == src_rect.Height()) {
    Draw(dst_rect.Left, dst_rect.Top, src_rect, src);
    return;
  }
  const bool blend = src.draw_mode_ == DrawMode::kBlend;
  if (blend && src.master_alpha_ == 0) return;
  StretchImpl(dst_rect, src_rect, src, blend, src.filter_ == StretchFilter::kLinear,
              src.master_alpha_);
}

void Bitmap32::StretchCopy(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                           StretchFilter filter) {
  if (dst_rect.Width() == src_rect.Width() && dst_rect.Height() == src_rect.Height()) {
    CopyRect(dst_rect.Left, dst_rect.Top, src_rect, src);
    return;
  }
  StretchImpl(dst_rect, src_rect, src, false, filter == StretchFilter::kLinear, 255);
}

void Bitmap32::StretchCopyOpaque(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                                 StretchFilter filter) {
  if (dst_rect.Width() == src_rect.Width() && dst_rect.Height() == src_rect.Height()) {
    const ClippedCopy c =
        ClipCopy(dst_rect.Left, dst_rect.Top, src_rect, src.BoundsRect(), BoundsRect());
    if (c.dst.IsEmpty()) return;
    if (&src == this) {
      const Bitmap32 copy = src;
      StretchCopyOpaque(dst_rect, src_rect, copy, filter);
      return;
    }
    for (int row = 0; row < c.dst.Height(); ++row)
      CopyRowOpaque(Row(c.dst.Top + row) + c.dst.Left, src.Row(c.src_y + row) + c.src_x,
                    c.dst.Width());
    return;
  }
  StretchImpl(dst_rect, src_rect, src, false, filter == StretchFilter::kLinear, 255, true);
}

void Bitmap32::CropTo(const Rect& r) {
  const Rect c = Intersect(r, BoundsRect());
  if (c.IsEmpty()) {
    SetSize(0, 0);
    return;
  }
  const int w = c.Width();
  // Each kept row moves to a lower address than it came from: front to back is safe.
  for (int y = 0; y < c.Height(); ++y) {
    std::memmove(pixels_.data() + static_cast<size_t>(y) * w, Row(c.Top + y) + c.Left,
                 static_cast<size_t>(w) * sizeof(Pixel));
  }
  width_ = w;
  height_ = c.Height();
  pixels_.resize(static_cast<size_t>(width_) * height_);  // shrinking keeps the memory
}

void Bitmap32::SwapPixels(Bitmap32& other) {
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  pixels_.swap(other.pixels_);
}

void Bitmap32::FlipHorz() {
  for (int y = 0; y < height_; ++y) std::reverse(Row(y), Row(y) + width_);
}

void Bitmap32::FlipVert() {
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(Row(top), Row(top) + width_, Row(bottom));
  }
}

}  // namespace gfx
