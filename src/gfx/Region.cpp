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

// Spans where op(in a, in b) holds, from two bands' sorted, disjoint rectangles. Touching
// output spans are joined so the result stays canonical.
template <typename Op>
void CombineSpans(const Rect* a, size_t na, const Rect* b, size_t nb, Op op,
                  std::vector<Span>& out) {
  out.clear();
  size_t ia = 0, ib = 0;
  int x = std::numeric_limits<int>::min();
  while (ia < na || ib < nb) {
    // Skip spans that lie wholly left of x.
    while (ia < na && a[ia].Right <= x) ++ia;
    while (ib < nb && b[ib].Right <= x) ++ib;
    if (ia >= na && ib >= nb) break;
    const bool in_a = ia < na && a[ia].Left <= x;
    const bool in_b = ib < nb && b[ib].Left <= x;
    // The next x where either membership changes.
    int next = std::numeric_limits<int>::max();
    if (ia < na) next = std::min(next, in_a ? a[ia].Right : a[ia].Left);
    if (ib < nb) next = std::min(next, in_b ? b[ib].Right : b[ib].Left);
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
// operation applied to each slice. A slice that only one region covers is copied as it is
// (or dropped) without looking at its spans.
template <typename Op>
void Sweep(const Region& a, const Region& b, Op op, Region& result) {
  const std::vector<Rect>& ra = a.Rects();
  const std::vector<Rect>& rb = b.Rects();
  const bool keep_a_alone = op(true, false);
  const bool keep_b_alone = op(false, true);
  RegionBuilder builder;
  // Room for the usual result at once: growing step by step costs more than the sweep.
  builder.Reserve(ra.size() + rb.size());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;  // start of each region's current band
  size_t ja = ra.empty() ? 0 : BandEnd(ra, 0);
  size_t jb = rb.empty() ? 0 : BandEnd(rb, 0);
  int y = std::min(ra.empty() ? std::numeric_limits<int>::max() : ra.front().Top,
                   rb.empty() ? std::numeric_limits<int>::max() : rb.front().Top);
  while (ia < ra.size() || ib < rb.size()) {
    const bool in_a = ia < ra.size() && ra[ia].Top <= y;
    const bool in_b = ib < rb.size() && rb[ib].Top <= y;
    int next = std::numeric_limits<int>::max();
    if (ia < ra.size()) next = std::min(next, in_a ? ra[ia].Bottom : ra[ia].Top);
    if (ib < rb.size()) next = std::min(next, in_b ? rb[ib].Bottom : rb[ib].Top);
    if (in_a && in_b) {
      CombineSpans(&ra[ia], ja - ia, &rb[ib], jb - ib, op, out);
      builder.AddBand(y, next, out);
    } else if (in_a) {
      if (keep_a_alone) builder.AddBand(y, next, &ra[ia], ja - ia);
    } else if (in_b) {
      if (keep_b_alone) builder.AddBand(y, next, &rb[ib], jb - ib);
    }
    y = next;
    // Step past bands that end here.
    if (ia < ra.size() && ra[ia].Bottom <= y) {
      ia = ja;
      if (ia < ra.size()) ja = BandEnd(ra, ia);
    }
    if (ib < rb.size() && rb[ib].Bottom <= y) {
      ib = jb;
      if (ib < rb.size()) jb = BandEnd(rb, ib);
    }
  }
  builder.FinishInto(result);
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
  Region out;
  CombineInto(a, b, op, out);
  return out;
}

Region& Region::CombineWith(const Region& other, RegionOp op) {
  CombineInto(*this, other, op, *this);
  return *this;
}

void Region::CombineInto(const Region& a, const Region& b, RegionOp op, Region& out) {
  auto take = [&out](const Region& r) {
    if (&r != &out) out = r;
  };
  auto clear = [&out] {
    out.rects_.clear();
    out.extents_ = Rect{};
  };
  // The cheap cases first: empty operands, disjoint extents, one rectangle covering the
  // other region.
  switch (op) {
    case RegionOp::kCopy:
      return take(a);
    case RegionOp::kAnd:
      if (a.IsEmpty() || b.IsEmpty() || !Overlap(a.extents_, b.extents_)) return clear();
      if (a.rects_.size() == 1 && Covers(a.extents_, b.extents_)) return take(b);
      if (b.rects_.size() == 1 && Covers(b.extents_, a.extents_)) return take(a);
      return Sweep(
          a, b, [](bool x, bool y) { return x && y; }, out);
    case RegionOp::kOr:
      if (a.IsEmpty()) return take(b);
      if (b.IsEmpty()) return take(a);
      if (a.rects_.size() == 1 && Covers(a.extents_, b.extents_)) return take(a);
      if (b.rects_.size() == 1 && Covers(b.extents_, a.extents_)) return take(b);
      return Sweep(
          a, b, [](bool x, bool y) { return x || y; }, out);
    case RegionOp::kXor:
      if (a.IsEmpty()) return take(b);
      if (b.IsEmpty()) return take(a);
      return Sweep(
          a, b, [](bool x, bool y) { return x != y; }, out);
    case RegionOp::kDiff:
      if (a.IsEmpty() || b.IsEmpty() || !Overlap(a.extents_, b.extents_)) return take(a);
      return Sweep(
          a, b, [](bool x, bool y) { return x && !y; }, out);
  }
  clear();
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
