// The stretched draw of Bitmap32: source positions are worked out once per column and per
// row, then whole rows are produced from those tables with no per-pixel bounds checks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PixelRows.h"
#include "gfx/RowBands.h"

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
  int factor = 0;            // k when the destination is exactly k times the source, k >= 2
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
  // With a whole-number factor k, destination pixel k * i + r shows source pixel i.
  if (dw % sw == 0 && dw / sw >= 2) m.factor = static_cast<int>(dw / sw);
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

// Nearest pixels for a whole-number factor k: each source pixel k times.
void RepeatRow(Pixel* out, const Pixel* src_row, const AxisMap& xs) {
  const int n = xs.size();
  const int k = xs.factor;
  int i = 0;
  // A clipped start may cut into the first run.
  const int first = xs.nearest[0];
  while (i < n && xs.nearest[i] == first) out[i++] = src_row[first];
  int s = first + 1;
  if (k == 2) {
    for (; i + 1 < n; i += 2, ++s) out[i] = out[i + 1] = src_row[s];
  } else {
    for (; i + k <= n; i += k, ++s) std::fill(out + i, out + i + k, src_row[s]);
  }
  for (; i < n; ++i) out[i] = src_row[xs.nearest[i]];
}

// One destination row resampled horizontally from a source row.
template <bool kLinear>
void ResampleRow(Pixel* out, const Pixel* src_row, const AxisMap& xs) {
  const int n = xs.size();
  if constexpr (kLinear) {
    LerpGather(out, src_row, xs.lo.data(), xs.hi.data(), xs.w.data(), n);
  } else if (xs.factor) {
    RepeatRow(out, src_row, xs);
  } else {
    for (int i = 0; i < n; ++i) out[i] = src_row[xs.nearest[i]];
  }
}

// A shrinking nearest gather touches every cache line of its source span, row after row
// with a jump between rows that the hardware prefetcher only catches up with late; asking
// for a row's span ahead hides that wait. from..to are the source pixels the row reads.
void PrefetchSpan(const Pixel* src_row, int from, int to) {
  constexpr int kPixelsPerLine = 64 / sizeof(Pixel);
  for (int x = from; x <= to; x += kPixelsPerLine) __builtin_prefetch(src_row + x);
  __builtin_prefetch(src_row + to);
}

// Whether the visible columns show consecutive source pixels (the width is not scaled).
bool Unscaled(const AxisMap& xs) {
  for (int i = 1; i < xs.size(); ++i)
    if (xs.nearest[i] != xs.nearest[i - 1] + 1) return false;
  return true;
}

// The opaque nearest copy that does not repeat whole pixels (a zoom shrinking the new
// picture onto the screen's surface): each row gathered from its source row and made
// opaque in one pass, or copied when the width is unscaled. A row whose source row is the
// one above's is gathered again from that row, still in the cache, rather than copied
// from the row above, which went past the cache.
void StretchRowsOpaqueNearest(Bitmap32& dst, const Bitmap32& src, const AxisMap& xs,
                              const AxisMap& ys, bool unscaled, int j_first, int j_end) {
  const int n = xs.size();
  const int* nearest = xs.nearest.data();
  if (unscaled) {
    for (int j = j_first; j < j_end; ++j)
      CopyRowOpaque(dst.Row(ys.first + j) + xs.first, src.Row(ys.nearest[j]) + nearest[0], n);
    return;
  }
  const size_t width = static_cast<size_t>(src.Width());
  for (int j = j_first; j < j_end; ++j) {
    const int row = ys.nearest[j];
    // The next source row is fetched while this one is gathered.
    if (j + 1 < j_end && ys.nearest[j + 1] != row)
      PrefetchSpan(src.Row(ys.nearest[j + 1]), nearest[0], nearest[n - 1]);
    GatherRisingRowOpaque(dst.Row(ys.first + j) + xs.first, src.Row(row), width, nearest, n);
  }
}

// Destination rows j_first..j_end of the visible ones. opaque (copies only): each row
// written is made opaque while it is still in the cache. Each band starts its row caches
// afresh, so a band's rows come out as they would in one pass over all rows.
template <bool kBlend, bool kLinear>
void StretchRows(Bitmap32& dst, const Bitmap32& src, const AxisMap& xs, const AxisMap& ys,
                 int j_first, int j_end, uint32_t master, bool opaque) {
  const int n = xs.size();
  // Blending composes each row here first; an opaque draw writes straight into dst.
  std::vector<Pixel> line(kBlend ? n : 0);
  // Linear: horizontally resampled source rows, cached by source row index, so each source
  // row is resampled once however many destination rows use it.
  std::vector<Pixel> upper(kLinear ? n : 0), lower(kLinear ? n : 0);
  int upper_row = -1, lower_row = -1;
  int last_row = -1;
  uint32_t last_w = 0;
  const Pixel* previous = nullptr;
  for (int j = j_first; j < j_end; ++j) {
    Pixel* out = dst.Row(ys.first + j) + xs.first;
    Pixel* target = kBlend ? line.data() : out;
    const int row = kLinear ? ys.lo[j] : ys.nearest[j];
    const uint32_t wy = kLinear ? ys.w[j] : 0;
    if (row == last_row && wy == last_w) {
      // The same source row(s) as the row above: repeat its result.
      if constexpr (!kBlend) {
        std::memcpy(out, previous, n * sizeof(Pixel));
        previous = out;
        continue;
      }
    } else if constexpr (kLinear) {
      const int row2 = ys.hi[j];
      if (upper_row != row) {
        if (lower_row == row) {
          std::swap(upper, lower);
          std::swap(upper_row, lower_row);
        } else {
          ResampleRow<true>(upper.data(), src.Row(row), xs);
          upper_row = row;
        }
      }
      if (wy == 0) {
        std::memcpy(target, upper.data(), n * sizeof(Pixel));
      } else {
        if (lower_row != row2) {
          ResampleRow<true>(lower.data(), src.Row(row2), xs);
          lower_row = row2;
        }
        LerpRow(target, upper.data(), lower.data(), n, wy);
      }
    } else {
      // The next source row is fetched while this one is gathered.
      if (j + 1 < j_end && ys.nearest[j + 1] != row)
        PrefetchSpan(src.Row(ys.nearest[j + 1]), xs.nearest.front(), xs.nearest.back());
      ResampleRow<false>(target, src.Row(row), xs);
    }
    last_row = row;
    last_w = wy;
    previous = out;
    if constexpr (kBlend) {
      BlendRow(out, line.data(), n, master);
    } else if (opaque) {
      CopyRowOpaque(out, out, n);
    }
  }
}

}  // namespace

void Bitmap32::StretchImpl(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& src,
                           bool blend, bool linear, uint32_t master, bool opaque) {
  if (&src == this) {
    const Bitmap32 copy = src;
    StretchImpl(dst_rect, src_rect, copy, blend, linear, master, opaque);
    return;
  }
  const AxisMap xs = MapAxis(dst_rect.Left, dst_rect.Right, width_, src_rect.Left, src_rect.Right,
                             src.width_, linear);
  if (xs.size() == 0) return;
  const AxisMap ys = MapAxis(dst_rect.Top, dst_rect.Bottom, height_, src_rect.Top, src_rect.Bottom,
                             src.height_, linear);
  if (ys.size() == 0) return;
  const bool gather_opaque = opaque && !linear && !xs.factor;
  const bool unscaled = gather_opaque && Unscaled(xs);
  // The rows are independent: at 4K a zoom's stretch is split over the pool.
  ForEachRowBand(ys.size(), static_cast<size_t>(xs.size()), [&](int first, int end) {
    if (gather_opaque) {
      StretchRowsOpaqueNearest(*this, src, xs, ys, unscaled, first, end);
    } else if (blend) {
      if (linear) {
        StretchRows<true, true>(*this, src, xs, ys, first, end, master, opaque);
      } else {
        StretchRows<true, false>(*this, src, xs, ys, first, end, master, opaque);
      }
    } else if (linear) {
      StretchRows<false, true>(*this, src, xs, ys, first, end, master, opaque);
    } else {
      StretchRows<false, false>(*this, src, xs, ys, first, end, master, opaque);
    }
  });
}

}  // namespace gfx
