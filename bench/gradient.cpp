// FillGradient per style at 1080p and 2160p, beside a full-frame opaque copy as the yardstick.
#include <benchmark/benchmark.h>

#include "gfx/Bitmap32.h"
#include "slideshow/Gradient.h"

namespace {

// Source and destination are the same size, so drawing at the origin covers the whole destination,
// and the source keeps one solid fill whose top byte is 0xFF.
void BM_FullFrameCopy(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  gfx::Bitmap32 src(w, h), dst(w, h);
  src.Clear(0xFF336699);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_FullFrameCopy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_FillGradient(benchmark::State& state) {
  const auto style = static_cast<uint8_t>(state.range(0));
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  gfx::Bitmap32 canvas(w, h);
  for (auto _ : state) {
    // The rectangle is the whole canvas, and the canvas is never cleared, so each iteration paints
    // over the previous one's output.
    slideshow::FillGradient(canvas, style, 0x00203040, 0x00F0C080, gfx::Rect{0, 0, w, h});
    benchmark::DoNotOptimize(canvas.Bits());
  }
}
// The two ArgsProduct calls add up to sixteen runs: eight styles at each of the two frame sizes.
BENCHMARK(BM_FillGradient)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 10, 12}, {1920}, {1080}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 10, 12}, {3840}, {2160}})
    ->ArgNames({"style", "w", "h"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
