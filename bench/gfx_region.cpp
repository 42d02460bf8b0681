// Cost of the regions the shape, ellipse and pattern effects build every frame, and of
// painting a full-HD frame through them.

#include <benchmark/benchmark.h>

#include "gfx/Bitmap32.h"
#include "gfx/Region.h"

namespace {

constexpr int kW = 1920, kH = 1080;

void BM_EllipseFrameRegion(benchmark::State& state) {
  const gfx::Region frame = gfx::Region::FromRect(gfx::Rect{0, 0, kW, kH});
  for (auto _ : state) {
    // The largest growing ellipse, cut to the frame.
    const gfx::Region e = gfx::Region::FromRoundRect(-200, -150, kW + 200, kH + 150, kW, kH);
    benchmark::DoNotOptimize(gfx::Region::Combine(frame, e, gfx::RegionOp::kAnd));
  }
}
BENCHMARK(BM_EllipseFrameRegion);

void BM_EllipseXorFrame(benchmark::State& state) {
  const gfx::Region frame = gfx::Region::FromRect(gfx::Rect{0, 0, kW, kH});
  const gfx::Region e = gfx::Region::FromRoundRect(400, 200, kW - 400, kH - 200, kW, kH);
  for (auto _ : state)
    benchmark::DoNotOptimize(gfx::Region::Combine(frame, e, gfx::RegionOp::kXor));
}
BENCHMARK(BM_EllipseXorFrame);

// A 7 x 7 grid of triangles joined one by one, as the triangle-grid effect does.
// Arg 0: a new region per union (Combine), 1: in place (CombineWith).
void BM_TriangleGridUnion(benchmark::State& state) {
  const int m = kW / 6, k = kH / 6;
  gfx::Region out;
  for (auto _ : state) {
    out = gfx::Region();
    for (int x = 0; x <= 6; ++x)
      for (int y = 0; y <= 6; ++y) {
        const int X = kW * x / 6, Y = kH * y / 6;
        const gfx::Region piece = gfx::Region::FromPolygon({{X, Y}, {X, Y + k}, {X + m, Y}});
        if (state.range(0)) {
          out.CombineWith(piece, gfx::RegionOp::kOr);
        } else {
          out = gfx::Region::Combine(out, piece, gfx::RegionOp::kOr);
        }
      }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TriangleGridUnion)->ArgName("in_place")->Arg(0)->Arg(1);

void BM_CopyClippedEllipse(benchmark::State& state) {
  gfx::Bitmap32 src(kW, kH), dst(kW, kH);
  src.Clear(0xFF336699u);
  const gfx::Region e = gfx::Region::FromEllipse(0, 0, kW, kH);
  for (auto _ : state) {
    gfx::CopyClipped(dst, src, e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * e.Area());
}
BENCHMARK(BM_CopyClippedEllipse);

}  // namespace

BENCHMARK_MAIN();
