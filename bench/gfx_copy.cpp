// Pixel throughput of the bitmap's draw paths at full-HD and 4K frame sizes. The opaque
// full-frame copy is the yardstick the others are read against.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QImage>

#include "gfx/Bitmap32.h"
#include "gfx/BitmapImage.h"
#include "gfx/PixelRows.h"
#include "gfx/RecordingCanvas.h"

namespace {

gfx::Bitmap32 Noise(int w, int h, bool varied_alpha) {
  gfx::Bitmap32 b(w, h);
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y) {
    gfx::Pixel* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      row[x] = varied_alpha ? s : (s | 0xFF000000u);
    }
  }
  return b;
}

void SetPixels(benchmark::State& state, int w, int h) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 4);
}

void BM_OpaqueCopy(benchmark::State& state) {
  const gfx::Bitmap32 src = Noise(1920, 1080, false);
  gfx::Bitmap32 dst(1920, 1080);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::ClobberMemory();
  }
  SetPixels(state, 1920, 1080);
}
BENCHMARK(BM_OpaqueCopy);

void BM_CanvasCopy(benchmark::State& state) {
  const gfx::Bitmap32 src = Noise(1920, 1080, false);
  gfx::RecordingCanvas canvas(1920, 1080);
  for (auto _ : state) {
    canvas.CopyRect(src.BoundsRect(), src, src.BoundsRect());
    canvas.ClearCopies();
    benchmark::ClobberMemory();
  }
  SetPixels(state, 1920, 1080);
}
BENCHMARK(BM_CanvasCopy);

// Arg 0: vector path, 1: scalar reference. Arg 1 of the pair: varied source alpha.
void BM_Blend(benchmark::State& state) {
  gfx::SetVectorPixelsEnabled(state.range(0) == 0);
  gfx::Bitmap32 src = Noise(1920, 1080, state.range(1) != 0);
  src.SetDrawMode(gfx::DrawMode::kBlend);
  src.SetMasterAlpha(128);
  gfx::Bitmap32 dst = Noise(1920, 1080, false);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::ClobberMemory();
  }
  gfx::SetVectorPixelsEnabled(true);
  SetPixels(state, 1920, 1080);
}
BENCHMARK(BM_Blend)->ArgNames({"scalar", "alpha"})->Args({0, 0})->Args({0, 1})->Args({1, 0});

// Args: source w, h, destination w, h, linear, blend.
void BM_Stretch(benchmark::State& state) {
  const int sw = state.range(0), sh = state.range(1), dw = state.range(2), dh = state.range(3);
  gfx::Bitmap32 src = Noise(sw, sh, false);
  src.SetFilter(state.range(4) ? gfx::StretchFilter::kLinear : gfx::StretchFilter::kNearest);
  if (state.range(5)) {
    src.SetDrawMode(gfx::DrawMode::kBlend);
    src.SetMasterAlpha(128);
  }
  gfx::Bitmap32 dst(dw, dh);
  for (auto _ : state) {
    dst.DrawStretched(dst.BoundsRect(), src);
    benchmark::ClobberMemory();
  }
  SetPixels(state, dw, dh);
}
BENCHMARK(BM_Stretch)
    ->ArgNames({"sw", "sh", "dw", "dh", "linear", "blend"})
    ->Args({1920, 1080, 3840, 2160, 0, 0})
    ->Args({1920, 1080, 3840, 2160, 1, 0})
    ->Args({3840, 2160, 1920, 1080, 0, 0})
    ->Args({3840, 2160, 1920, 1080, 1, 0})
    ->Args({1280, 720, 1920, 1080, 0, 0})
    ->Args({1280, 720, 1920, 1080, 1, 0})
    ->Args({1280, 720, 1920, 1080, 1, 1});

// Taking a decoded full-HD picture with an alpha channel into a bitmap: as stored (0), or
// drawn onto a transparent bitmap (1), as picture slides are.
void BM_AssignPicture(benchmark::State& state) {
  const gfx::Bitmap32 noise = Noise(1920, 1080, true);
  const QImage picture = gfx::ToImage(noise);
  gfx::Bitmap32 out;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      gfx::AssignFromImage(out, picture);
    } else {
      gfx::AssignDrawnOnTransparent(out, picture);
    }
    benchmark::ClobberMemory();
  }
  SetPixels(state, 1920, 1080);
}
BENCHMARK(BM_AssignPicture)->ArgName("drawn_on_transparent")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
