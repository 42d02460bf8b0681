// The stretched draw of Bitmap32: source positions are worked out once per column and per
// row, then whole rows are produced from those tables with no per-pixel bounds checks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PixelRows.h"

namespace gfx {

namespace {

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Where each visible destination pixel along one axis samples the source. Destination
// pixel centres map onto source pixel centres (both rectangles' outer edges line up).
struct AxisMap {
  int first = 0;             // first visible destination coordinate
  std::vector<int> nearest;  // nearest source pixel per visible destination pixel
  std::vector<int> lo, hi;   // linear: the two neighbours, clamped to the source
  std::vector<uint32_t> w;   // linear: weight of hi, 0..256
  int size() const { return static_cast<int>(nearest.size()); }
};

// dst_lo..dst_hi is the destination span, limit the destination's size, src_lo..src_hi the
// source span and src_limit the source's size. Destination pixels whose nearest source
// pixel lies outside the source bitmap are dropped (they stay untouched).
AxisMap MapAxis(int dst_lo, int dst_hi, int limit, int src_lo, int src_hi, int src_limit,
                bool linear) {
  AxisMap m;
  const int64_t dw = dst_hi - dst_lo;
  const int64_t sw = src_hi - src_lo;
  const int avail_lo = std::max(src_lo, 0);
  const int avail_hi = std::min(src_hi, src_limit);
  if (dw <= 0 || sw <= 0 || avail_lo >= avail_hi) return m;
  const int vis_lo = std::max(dst_lo, 0);
  const int vis_hi = std::min(dst_hi, limit);
  m.first = vis_hi;
  for (int d = vis_lo; d < vis_hi; ++d) {
    const int64_t k = d - dst_lo;
    const int n = src_lo + static_cast<int>(((2 * k + 1) * sw) / (2 * dw));
    if (n < avail_lo || n >= avail_hi) continue;
    if (m.nearest.empty()) m.first = d;
    m.nearest.push_back(n);
    if (linear) {
      // Source coordinate of the centre in 16.16, measured from the first pixel's centre.
      const int64_t u = ((2 * k + 1) * sw * 65536) / (2 * dw) - 32768;
      const int64_t whole = FloorDiv(u, 65536);
      const uint32_t frac = static_cast<uint32_t>(u - whole * 65536);
      const int a = src_lo + static_cast<int>(whole);
      m.lo.push_back(std::clamp(a, avail_lo, avail_hi - 1));
      m.hi.push_back(std::clamp(a + 1, avail_lo, avail_hi - 1));
      m.w.push_back((frac + 128) >> 8);
    }
  }
  return m;
}

// One destination row resampled horizontally from a source row.
template <bool kLinear>
void ResampleRow(Pixel* out, const Pixel* src_row, const AxisMap& xs, bool upscale) {
  const int n = xs.size();
  if constexpr (kLinear) {
    LerpGather(out, src_row, xs.lo.data(), xs.hi.data(), xs.w.data(), n);
  } else if (upscale) {
    // Enlarging repeats each source pixel over a run of destination pixels (exactly k for
    // a whole-number factor k): fill runs instead of gathering one by one.
    int i = 0;
    while (i < n) {
      const int s = xs.nearest[i];
      int j = i + 1;
      while (j < n && xs.nearest[j] == s) ++j;
      std::fill(out + i, out + j, src_row[s]);
      i = j;
    }
  } else {
    for (int i = 0; i < n; ++i) out[i] = src_row[xs.nearest[i]];
  }
}

template <bool kBlend, bool kLinear>
void StretchRows(Bitmap32& dst, const Bitmap32& src, const AxisMap& xs, const AxisMap& ys,
                 uint32_t master, bool upscale) {
  const int n = xs.size();
  std::vector<Pixel> line(kBlend || kLinear ? n : 0);
  // Linear: horizontally resampled source rows, cached by source row index, so each source
  // row is resampled once however many destination rows use it.
  std::vector<Pixel> upper(kLinear ? n : 0), lower(kLinear ? n : 0);
  int upper_row = -1, lower_row = -1;
  int last_key = -1;
  uint32_t last_w = 0;
  for (int j = 0; j < ys.size(); ++j) {
    Pixel* out = dst.Row(ys.first + j) + xs.first;
    if constexpr (kLinear) {
      const int y0 = ys.lo[j], y1 = ys.hi[j];
      const uint32_t wy = ys.w[j];
      if (!(y0 == last_key && wy == last_w)) {
        if (upper_row != y0) {
          if (lower_row == y0) {
            std::swap(upper, lower);
            std::swap(upper_row, lower_row);
          } else {
            ResampleRow<true>(upper.data(), src.Row(y0), xs, upscale);
            upper_row = y0;
          }
        }
        if (wy != 0 && lower_row != y1) {
          ResampleRow<true>(lower.data(), src.Row(y1), xs, upscale);
          lower_row = y1;
        }
        if (wy == 0) {
          std::copy(upper.begin(), upper.end(), line.begin());
        } else {
          LerpRow(line.data(), upper.data(), lower.data(), n, wy);
        }
        last_key = y0;
        last_w = wy;
      }
    } else {
      const int y = ys.nearest[j];
      if (y != last_key) {
        if constexpr (kBlend) {
          ResampleRow<false>(line.data(), src.Row(y), xs, upscale);
        } else {
          ResampleRow<false>(out, src.Row(y), xs, upscale);
          last_key = y;
          continue;
        }
        last_key = y;
      } else if constexpr (!kBlend) {
        // Same source row as the row above: repeat the finished destination row.
        std::memcpy(out, out - dst.Width(), n * sizeof(Pixel));
        continue;
      }
    }
    if constexpr (kBlend) {
      BlendRow(out, line.data(), n, master);
    } else {
      std::copy(line.begin(), line.end(), out);
    }
  }
}

}  // namespace

void Bitmap32::StretchImpl(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                           bool blend, bool linear, uint32_t master) {
  if (&src == this) {
    const Bitmap32 copy = src;
    StretchImpl(dst_rect, src_rect, copy, blend, linear, master);
    return;
  }
  const AxisMap xs = MapAxis(dst_rect.Left, dst_rect.Right, width_, src_rect.Left,
                             src_rect.Right, src.width_, linear);
  if (xs.size() == 0) return;
  const AxisMap ys = MapAxis(dst_rect.Top, dst_rect.Bottom, height_, src_rect.Top,
                             src_rect.Bottom, src.height_, linear);
  if (ys.size() == 0) return;
  const bool upscale = dst_rect.Width() > src_rect.Width();
  if (blend) {
    if (linear) {
      StretchRows<true, true>(*this, src, xs, ys, master, upscale);
    } else {
      StretchRows<true, false>(*this, src, xs, ys, master, upscale);
    }
  } else if (linear) {
    StretchRows<false, true>(*this, src, xs, ys, master, upscale);
  } else {
    StretchRows<false, false>(*this, src, xs, ys, master, upscale);
  }
}

}  // namespace gfx
