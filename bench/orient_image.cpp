// Turning a 6000 x 4000 photo the way its EXIF orientation says, after the decode: the
// extra cost a turned camera picture pays at full size, per orientation.
#include <benchmark/benchmark.h>

#include <QImage>

#include "slideshow/OrientImage.h"

namespace {

const QImage& Photo() {
  static const QImage photo = [] {
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
  }();
  return photo;
}

void BM_OrientImage(benchmark::State& state) {
  const QImage& photo = Photo();
  const int orientation = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QImage turned = slideshow::OrientImage(photo, orientation);
    benchmark::DoNotOptimize(turned.constBits());
  }
}
BENCHMARK(BM_OrientImage)->DenseRange(2, 8)->ArgName("orientation")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
