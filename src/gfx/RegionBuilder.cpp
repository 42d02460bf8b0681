/*
 * Band rectangles for a region are gathered in a buffer and then copied into a Region, with the
 * region's extents computed at that point. Each new band is checked against the one just above it
 * and merged into it when it touches and has the same spans. Only the first live builder on a
 * thread uses the shared per-thread buffer, and its destructor releases that claim. FinishInto
 * empties the buffer, so the builder can be reused.
 */
#include "gfx/RegionBuilder.h"

#include <algorithm>

namespace gfx {

namespace {

thread_local std::vector<Rect> shared_rects;
thread_local bool shared_in_use = false;

}  // namespace

// A builder created while another one on this thread still holds shared_rects falls back to own_,
// so two builders never write into the same vector.
RegionBuilder::RegionBuilder() {
  if (!shared_in_use) {
    shared_in_use = uses_shared_ = true;
    shared_rects.clear();
    rects_ = &shared_rects;
  } else {
    rects_ = &own_;
  }
}

RegionBuilder::~RegionBuilder() {
  if (uses_shared_) shared_in_use = false;
}

template <typename Left, typename Right>
void RegionBuilder::Add(int top, int bottom, size_t n, Left left, Right right) {
  if (top >= bottom || n == 0) return;
  std::vector<Rect>& rects = *rects_;
  // Example: band [0,2) with span (1,5) followed by band [2,3) with span (1,5) grows the existing
  // rectangle's Bottom to 3 instead of adding a rectangle.
  if (last_band_size_ == n && !rects.empty() && rects.back().Bottom == top) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      const Rect& r = rects[last_band_start_ + i];
      same = r.Left == left(i) && r.Right == right(i);
    }
    if (same) {
      for (size_t i = 0; i < n; ++i) rects[last_band_start_ + i].Bottom = bottom;
      return;
    }
  }
  last_band_start_ = rects.size();
  last_band_size_ = n;
  for (size_t i = 0; i < n; ++i) rects.push_back(Rect{left(i), top, right(i), bottom});
}

void RegionBuilder::AddBand(int top, int bottom, const Span* spans, size_t n) {
  Add(
      top, bottom, n, [spans](size_t i) { return spans[i].first; },
      [spans](size_t i) { return spans[i].second; });
}

void RegionBuilder::AddBand(int top, int bottom, const Rect* rects, size_t n) {
  Add(
      top, bottom, n, [rects](size_t i) { return rects[i].Left; },
      [rects](size_t i) { return rects[i].Right; });
}

Region RegionBuilder::Finish() {
  Region out;
  FinishInto(out);
  return out;
}

void RegionBuilder::FinishInto(Region& out) {
  // A region built up piece by piece grows a little at every step: grow its memory
  // geometrically, not to the exact size each time.
  if (out.rects_.capacity() < rects_->size()) {
    out.rects_.reserve(std::max(rects_->size(), 2 * out.rects_.capacity()));
  }
  out.rects_.assign(rects_->begin(), rects_->end());
  rects_->clear();
  last_band_start_ = last_band_size_ = 0;
  if (out.rects_.empty()) {
    out.extents_ = Rect{};
    return;
  }
  // Top comes from the first rectangle and Bottom from the last, because bands are sorted by y.
  // Left and Right need the scan because band widths differ.
  Rect e{out.rects_.front().Left, out.rects_.front().Top, out.rects_.front().Right,
         out.rects_.back().Bottom};
  for (const Rect& r : out.rects_) {
    e.Left = std::min(e.Left, r.Left);
    e.Right = std::max(e.Right, r.Right);
  }
  out.extents_ = e;
}

// index must be below rects.size().
size_t BandEnd(const std::vector<Rect>& rects, size_t index) {
  const int top = rects[index].Top;
  while (index < rects.size() && rects[index].Top == top) ++index;
  return index;
}

}  // namespace gfx
