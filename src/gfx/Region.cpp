#include "gfx/Region.h"

#include <algorithm>
#include <limits>

#include "gfx/RegionBuilder.h"

namespace gfx {

namespace {

bool Covers(const Rect& outer, const Rect& inner) {
  return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
         outer.Bottom >= inner.Bottom;
}

bool Overlap(const Rect& a, const Rect& b) { return !Intersect(a, b).IsEmpty(); }

// Spans where op(in a, in b) holds, from two sorted lists of disjoint spans. Touching
// output spans are joined so the result stays canonical.
template <typename Op>
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op,
                  std::vector<Span>& out) {
  out.clear();
  size_t ia = 0, ib = 0;
  int x = std::numeric_limits<int>::min();
  while (ia < a.size() || ib < b.size()) {
    // Skip spans that lie wholly left of x.
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    if (ia >= a.size() && ib >= b.size()) break;
    const bool in_a = ia < a.size() && a[ia].first <= x;
    const bool in_b = ib < b.size() && b[ib].first <= x;
    // The next x where either membership changes.
    int next = std::numeric_limits<int>::max();
    if (ia < a.size()) next = std::min(next, in_a ? a[ia].second : a[ia].first);
    if (ib < b.size()) next = std::min(next, in_b ? b[ib].second : b[ib].first);
    if (op(in_a, in_b) && x != std::numeric_limits<int>::min()) {
      if (!out.empty() && out.back().second == x) {
        out.back().second = next;
      } else {
        out.emplace_back(x, next);
      }
    }
    x = next;
  }
}

// One sweep down both regions' bands, cutting them where either changes, with the span
// operation applied to each slice.
template <typename Op>
Region Sweep(const Region& a, const Region& b, Op op) {
  const std::vector<Rect>& ra = a.Rects();
  const std::vector<Rect>& rb = b.Rects();
  RegionBuilder builder;
  std::vector<Span> sa, sb, out;
  const std::vector<Span> none;
  size_t ia = 0, ib = 0;  // start of each region's current band
  int y = std::min(ra.empty() ? std::numeric_limits<int>::max() : ra.front().Top,
                   rb.empty() ? std::numeric_limits<int>::max() : rb.front().Top);
  while (ia < ra.size() || ib < rb.size()) {
    const bool in_a = ia < ra.size() && ra[ia].Top <= y;
    const bool in_b = ib < rb.size() && rb[ib].Top <= y;
    int next = std::numeric_limits<int>::max();
    if (ia < ra.size()) next = std::min(next, in_a ? ra[ia].Bottom : ra[ia].Top);
    if (ib < rb.size()) next = std::min(next, in_b ? rb[ib].Bottom : rb[ib].Top);
    if (in_a || in_b) {
      if (in_a) BandSpans(a, ia, sa);
      if (in_b) BandSpans(b, ib, sb);
      CombineSpans(in_a ? sa : none, in_b ? sb : none, op, out);
      builder.AddBand(y, next, out);
    }
    y = next;
    // Step past bands that end here.
    if (ia < ra.size() && ra[ia].Bottom <= y) {
      const int top = ra[ia].Top;
      while (ia < ra.size() && ra[ia].Top == top) ++ia;
    }
    if (ib < rb.size() && rb[ib].Bottom <= y) {
      const int top = rb[ib].Top;
      while (ib < rb.size() && rb[ib].Top == top) ++ib;
    }
  }
  return builder.Finish();
}

}  // namespace

Region Region::FromRect(const Rect& r) {
  const Rect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
  Region out;
  if (n.IsEmpty()) return out;
  out.rects_.push_back(n);
  out.extents_ = n;
  return out;
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  // The cheap cases first: empty operands, disjoint extents, one rectangle covering the
  // other region.
  switch (op) {
    case RegionOp::kCopy:
      return a;
    case RegionOp::kAnd:
      if (a.IsEmpty() || b.IsEmpty() || !Overlap(a.extents_, b.extents_)) return Region();
      if (a.rects_.size() == 1 && Covers(a.extents_, b.extents_)) return b;
      if (b.rects_.size() == 1 && Covers(b.extents_, a.extents_)) return a;
      return Sweep(a, b, [](bool x, bool y) { return x && y; });
    case RegionOp::kOr:
      if (a.IsEmpty()) return b;
      if (b.IsEmpty()) return a;
      if (a.rects_.size() == 1 && Covers(a.extents_, b.extents_)) return a;
      if (b.rects_.size() == 1 && Covers(b.extents_, a.extents_)) return b;
      return Sweep(a, b, [](bool x, bool y) { return x || y; });
    case RegionOp::kXor:
      if (a.IsEmpty()) return b;
      if (b.IsEmpty()) return a;
      return Sweep(a, b, [](bool x, bool y) { return x != y; });
    case RegionOp::kDiff:
      if (a.IsEmpty() || b.IsEmpty() || !Overlap(a.extents_, b.extents_)) return a;
      return Sweep(a, b, [](bool x, bool y) { return x && !y; });
  }
  return Region();
}

bool Region::Contains(int x, int y) const {
  if (x < extents_.Left || x >= extents_.Right || y < extents_.Top || y >= extents_.Bottom) {
    return false;
  }
  // The first rectangle of the band holding y, then the span holding x.
  auto it = std::partition_point(rects_.begin(), rects_.end(),
                                 [y](const Rect& r) { return r.Bottom <= y; });
  if (it == rects_.end() || it->Top > y) return false;
  const int top = it->Top;
  auto end = std::find_if(it, rects_.end(), [top](const Rect& r) { return r.Top != top; });
  auto span = std::partition_point(it, end, [x](const Rect& r) { return r.Right <= x; });
  return span != end && span->Left <= x;
}

long long Region::Area() const {
  long long area = 0;
  for (const Rect& r : rects_) area += static_cast<long long>(r.Width()) * r.Height();
  return area;
}

void CopyClipped(Bitmap32& dst, const Bitmap32& src, const Region& clip) {
  const Rect limit = Intersect(dst.BoundsRect(), src.BoundsRect());
  if (limit.IsEmpty() || !Overlap(limit, clip.BoundingBox())) return;
  for (const Rect& r : clip.Rects()) {
    const Rect c = Intersect(r, limit);
    if (!c.IsEmpty()) dst.CopyRect(c.Left, c.Top, c, src);
  }
}

}  // namespace gfx
