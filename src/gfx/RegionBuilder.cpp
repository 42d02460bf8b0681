#include "gfx/RegionBuilder.h"

#include <algorithm>

namespace gfx {

void RegionBuilder::AddBand(int top, int bottom, const std::vector<Span>& spans) {
  if (top >= bottom || spans.empty()) return;
  std::vector<Rect>& rects = region_.rects_;
  if (last_band_size_ == spans.size() && !rects.empty() && rects.back().Bottom == top) {
    bool same = true;
    for (size_t i = 0; i < spans.size() && same; ++i) {
      const Rect& r = rects[last_band_start_ + i];
      same = r.Left == spans[i].first && r.Right == spans[i].second;
    }
    if (same) {
      for (size_t i = 0; i < spans.size(); ++i) rects[last_band_start_ + i].Bottom = bottom;
      return;
    }
  }
  last_band_start_ = rects.size();
  last_band_size_ = spans.size();
  for (const Span& s : spans) rects.push_back(Rect{s.first, top, s.second, bottom});
}

Region RegionBuilder::Finish() {
  Region out = std::move(region_);
  region_ = Region();
  last_band_start_ = last_band_size_ = 0;
  if (out.rects_.empty()) {
    out.extents_ = Rect{};
    return out;
  }
  Rect e{out.rects_.front().Left, out.rects_.front().Top, out.rects_.front().Right,
         out.rects_.back().Bottom};
  for (const Rect& r : out.rects_) {
    e.Left = std::min(e.Left, r.Left);
    e.Right = std::max(e.Right, r.Right);
  }
  out.extents_ = e;
  return out;
}

size_t BandSpans(const Region& r, size_t index, std::vector<Span>& spans) {
  spans.clear();
  const std::vector<Rect>& rects = r.Rects();
  const int top = rects[index].Top;
  while (index < rects.size() && rects[index].Top == top) {
    spans.emplace_back(rects[index].Left, rects[index].Right);
    ++index;
  }
  return index;
}

}  // namespace gfx
