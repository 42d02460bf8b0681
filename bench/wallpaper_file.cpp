// F2's wallpaper file from a large slide: a 4000 x 3000 JPEG decoded and written as a bitmap
// file, and a bitmap slide of the same size copied byte for byte. Both run on the main
// thread while the show waits; the desktop's tools run beside it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "extras/Wallpaper.h"
#include "slideshow/PictureLoader.h"

namespace {

struct Files {
  QTemporaryDir dir;
  std::string jpeg, bmp, output;
  Files() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
      for (int x = 0; x < photo.width(); ++x) {
        row[x] = qRgb(x * 255 / 4000, y * 255 / 3000, ((x * 7) ^ (y * 13)) & 0xFF);
      }
    }
    jpeg = dir.filePath("slide.jpg").toStdString();
    bmp = dir.filePath("slide.bmp").toStdString();
    output = dir.filePath("Screen Saver Wallpaper.bmp").toStdString();
    photo.save(QString::fromStdString(jpeg), "JPG", 90);
    photo.save(QString::fromStdString(bmp), "BMP");
  }
};

Files& Shared() {
  static Files files;
  return files;
}

// Arg 0: the JPEG slide, decoded and written; 1: the bitmap slide, copied.
void BM_WallpaperFile(benchmark::State& state) {
  Files& f = Shared();
  const std::string& slide = state.range(0) == 0 ? f.jpeg : f.bmp;
  for (auto _ : state) {
    const base::Status s = extras::WriteWallpaperFile(slide, f.output, &slideshow::LoadFullPicture);
    if (!s.ok()) state.SkipWithError(s.error().c_str());
  }
}
BENCHMARK(BM_WallpaperFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
