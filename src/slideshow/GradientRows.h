#pragma once

// Rows of a gradient: the area drawn into, runs of one colour, and a row painted band over
// band so that each pixel is written once.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gfx/Bitmap32.h"

namespace slideshow::gradient {

using gfx::Pixel;

struct Target {
  Pixel* bits;
  int stride;
  int width;   // writable columns
  int height;  // writable rows
  Pixel background;
  Pixel* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};

// n pixels of one colour. Long runs are doubled with memcpy, which the C library does with
// wide stores; a plain loop of 32-bit stores is several times slower here.
inline void FillPixels(Pixel* p, size_t n, Pixel color) {
  constexpr size_t kSeed = 16;
  if (n <= 2 * kSeed) {
    for (size_t i = 0; i < n; ++i) p[i] = color;
    return;
  }
  for (size_t i = 0; i < kSeed; ++i) p[i] = color;
  size_t done = kSeed;
  while (done < n) {
    const size_t chunk = std::min(done, n - done);
    std::memcpy(p + done, p, chunk * sizeof(Pixel));
    done += chunk;
  }
}

// Fills [lo, hi] of row, clipped to [0, width).
inline void FillSpan(Pixel* row, int width, int lo, int hi, Pixel color) {
  lo = std::max(lo, 0);
  hi = std::min(hi, width - 1);
  if (lo <= hi) FillPixels(row + lo, static_cast<size_t>(hi - lo + 1), color);
}

// One row painted from the last band to the first: a band only gets the pixels that no
// later band has taken, which gives the picture of painting in order with each pixel
// written once.
class RowCover {
 public:
  explicit RowCover(int width) : width_(width) { spans_.reserve(16); }

  void Reset(Pixel* row) {
    row_ = row;
    spans_.clear();
  }
  bool Full() const {
    return spans_.size() == 1 && spans_[0].lo == 0 && spans_[0].hi == width_ - 1;
  }

  // Paints the uncovered pixels of [lo, hi] (inclusive).
  void Paint(int lo, int hi, Pixel color) {
    lo = std::max(lo, 0);
    hi = std::min(hi, width_ - 1);
    if (lo > hi) return;
    // Usually the band meets at most one covered span (nested bands grow one span on
    // either side): fill the uncovered ends and widen that span.
    const size_t n = spans_.size();
    size_t k = 0;
    while (k < n && spans_[k].hi < lo - 1) ++k;
    if (k == n || spans_[k].lo > hi + 1) {
      FillPixels(row_ + lo, static_cast<size_t>(hi - lo + 1), color);
      spans_.insert(spans_.begin() + static_cast<ptrdiff_t>(k), Span{lo, hi});
      return;
    }
    if (k + 1 == n || spans_[k + 1].lo > hi + 1) {
      Span& s = spans_[k];
      if (lo < s.lo) FillPixels(row_ + lo, static_cast<size_t>(s.lo - lo), color);
      if (hi > s.hi) FillPixels(row_ + s.hi + 1, static_cast<size_t>(hi - s.hi), color);
      s.lo = std::min(s.lo, lo);
      s.hi = std::max(s.hi, hi);
      return;
    }
    int pos = lo;
    for (const Span& s : spans_) {
      if (s.hi < pos) continue;
      if (s.lo > hi) break;
      if (s.lo > pos) FillPixels(row_ + pos, static_cast<size_t>(s.lo - pos), color);
      pos = s.hi + 1;
      if (pos > hi) break;
    }
    if (pos <= hi) FillPixels(row_ + pos, static_cast<size_t>(hi - pos + 1), color);
    Insert(lo, hi);
  }

  void FillRest(Pixel color) { Paint(0, width_ - 1, color); }

 private:
  struct Span {
    int lo;
    int hi;
  };

  void Insert(int lo, int hi) {
    // Merge with every span that overlaps or touches [lo, hi].
    auto first = spans_.begin();
    while (first != spans_.end() && first->hi < lo - 1) ++first;
    auto last = first;
    while (last != spans_.end() && last->lo <= hi + 1) {
      lo = std::min(lo, last->lo);
      hi = std::max(hi, last->hi);
      ++last;
    }
    if (first == last) {
      spans_.insert(first, Span{lo, hi});
    } else {
      *first = Span{lo, hi};
      spans_.erase(first + 1, last);
    }
  }

  int width_;
  Pixel* row_ = nullptr;
  std::vector<Span> spans_;
};

}  // namespace slideshow::gradient
