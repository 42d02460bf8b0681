// The per-slide bitmap work: blending a large photo into a 1080p frame (with and without a
// mask), the greyscale effect on 24 megapixels, and a full-frame copy as the yardstick.
#include <benchmark/benchmark.h>

#include "gfx/Bitmap32.h"
#include "slideshow/BitmapHelpers.h"

namespace {

constexpr int kFrameW = 1920, kFrameH = 1080;
constexpr int kPhotoW = 6000, kPhotoH = 4000;

// Each channel takes the low byte of x, y and x ^ y, so the pattern repeats every 256 pixels; x =
// 300, y = 5 gives 44, 5, 41.
gfx::Bitmap32 Photo(int w, int h) {
  gfx::Bitmap32 bm(w, h);
  for (int y = 0; y < h; ++y) {
    gfx::Pixel* row = bm.Row(y);
    for (int x = 0; x < w; ++x) row[x] = gfx::MakePixel(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
  }
  return bm;
}

void BM_FullFrameCopy(benchmark::State& state) {
  gfx::Bitmap32 src = Photo(kFrameW, kFrameH), dst(kFrameW, kFrameH);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMillisecond);

void BM_BlendPicture(benchmark::State& state) {
  const bool masked = state.range(0) != 0;
  gfx::Bitmap32 photo = Photo(kPhotoW, kPhotoH);
  // The mask is the same size and pattern as the photo, and it is passed only when the masked
  // argument is 1.
  gfx::Bitmap32 mask = Photo(kPhotoW, kPhotoH);
  gfx::Bitmap32 frame(kFrameW, kFrameH);
  const gfx::Rect rect = slideshow::FitRect(kFrameW, kFrameH, kPhotoW, kPhotoH);
  for (auto _ : state) {
    slideshow::BlendPicture(photo, frame, rect, masked ? &mask : nullptr, true);
    benchmark::DoNotOptimize(frame.Bits());
  }
}
BENCHMARK(BM_BlendPicture)->Arg(0)->Arg(1)->ArgName("masked")->Unit(benchmark::kMillisecond);

void BM_ConvertToGrey(benchmark::State& state) {
  gfx::Bitmap32 photo = Photo(kPhotoW, kPhotoH);
  for (auto _ : state) {
    // The conversion works in place on the same bitmap, so from the second iteration on it reworks
    // its own grey output.
    slideshow::ConvertToGrey(photo);
    benchmark::DoNotOptimize(photo.Bits());
  }
}
BENCHMARK(BM_ConvertToGrey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
