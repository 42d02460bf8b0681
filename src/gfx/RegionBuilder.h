#pragma once

#include <utility>
#include <vector>

#include "gfx/Region.h"

namespace gfx {

// A horizontal run of pixels [first, second).
using Span = std::pair<int, int>;

// Assembles a region band by band, top to bottom. Bands must arrive in increasing y and
// not overlap; each band's spans sorted, disjoint and not touching. A band equal to the
// one just above it and touching it is merged into it, so equal pixel sets always give
// the same list of rectangles.
class RegionBuilder {
 public:
  RegionBuilder();
  ~RegionBuilder();
  RegionBuilder(const RegionBuilder&) = delete;
  RegionBuilder& operator=(const RegionBuilder&) = delete;

  void AddBand(int top, int bottom, const std::vector<Span>& spans) {
    AddBand(top, bottom, spans.data(), spans.size());
  }
  void AddBand(int top, int bottom, const Span* spans, size_t n);
  // The same with the spans taken from n rectangles' left and right edges.
  void AddBand(int top, int bottom, const Rect* rects, size_t n);
  Region Finish();
  // Finish into an existing region, reusing its memory.
  void FinishInto(Region& out);
  void Reserve(size_t rects) { rects_->reserve(rects); }

 private:
  template <typename Left, typename Right>
  void Add(int top, int bottom, size_t n, Left left, Right right);

  // Rectangles are gathered in a per-thread buffer that keeps its memory from one region
  // to the next (an effect rebuilds its regions every frame), and copied out once.
  std::vector<Rect>* rects_;
  std::vector<Rect> own_;  // when the thread's buffer is taken by another builder
  bool uses_shared_ = false;
  size_t last_band_start_ = 0;
  size_t last_band_size_ = 0;
};

// The index after the band of rects that starts at index.
size_t BandEnd(const std::vector<Rect>& rects, size_t index);

}  // namespace gfx
