// Reading a saver package of 1,000 slides, as `saverpack info` and the run-time's start do.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"

namespace {

// BM_ReadPackageFull checks the read-back item count against this number, so changing it keeps
// that check matched.
constexpr int kSlides = 1000;

package::PackageDescription ThousandSlides() {
  package::PackageDescription d;
  d.strings.Title = "Benchmark";
  d.strings.Translation = std::string(4000, 't');
  d.background = std::vector<uint8_t>(50000, 7);
  d.trailer.BackgroundExt = ".BMP";
  for (int i = 0; i < kSlides; ++i) {
    package::SlideEntry slide;
    slide.record.FileExt = ".JPG";
    slide.record.CaptionText = "Slide " + std::to_string(i);
    slide.media.bytes.resize(4096);
    // Each byte depends on its index and the slide number, so no two slides share media; for k =
    // 8, i = 0: (248 + 0) ^ 1 = 249.
    for (size_t k = 0; k < slide.media.bytes.size(); ++k) {
      slide.media.bytes[k] = static_cast<uint8_t>((k * 31 + i) ^ (k >> 3));
    }
    // Even-numbered slides are marked compressed and odd ones are not, so reading covers both
    // kinds.
    slide.media.compressed = i % 2 == 0;
    d.slides.push_back(std::move(slide));
  }
  for (int i = 0; i < 20; ++i) {
    package::MelodyEntry melody;
    melody.record.FileExt = ".MID";
    melody.media.bytes.assign(2000, static_cast<uint8_t>(i));
    d.melodies.push_back(std::move(melody));
  }
  return d;
}

// One saver file for the whole run, removed at exit.
const std::string& SaverPath() {
  // The initializer runs only on the first call, so every benchmark shares one file. The process
  // id in each name keeps runs held at the same time apart. The 1 MiB stub is written only so
  // WriteSaver has a runtime to take, and it is removed at once.
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string runtime = (dir / ("bench-runtime-" + std::to_string(::getpid()))).string();
    const std::string saver = (dir / ("bench-saver-" + std::to_string(::getpid()))).string();
    std::ofstream(runtime, std::ios::binary) << std::string(1 << 20, 'r');
    const base::Status written = package::WriteSaver(runtime, saver, ThousandSlides());
    std::remove(runtime.c_str());
    // Without a saver no benchmark can run, so the whole program stops here.
    if (!written.ok()) {
      std::fprintf(stderr, "%s\n", written.error().c_str());
      std::abort();
    }
    // This is registered inside the one-time initializer, so it is registered once; SaverPath
    // called from the handler returns the static that is already built.
    std::atexit([] { std::remove(SaverPath().c_str()); });
    return saver;
  }();
  return path;
}

void BM_ReadPackageFull(benchmark::State& state) {
  const std::string& path = SaverPath();
  for (auto _ : state) {
    auto read = package::ReadPackageFile(path, package::ReadForm::Full);
    // A successful read is not enough: it must also list exactly kSlides items.
    if (!read.ok() || read->items.size() != kSlides) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ReadPackageFull)->Unit(benchmark::kMicrosecond);

void BM_ReadPackageConfigOnly(benchmark::State& state) {
  const std::string& path = SaverPath();
  for (auto _ : state) {
    auto read = package::ReadPackageFile(path, package::ReadForm::ConfigOnly);
    if (!read.ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ReadPackageConfigOnly)->Unit(benchmark::kMicrosecond);

void BM_ListEmbeddedFiles(benchmark::State& state) {
  // The package is read once outside the loop, so only the listing is timed.
  auto read = package::ReadPackageFile(SaverPath(), package::ReadForm::Full);
  if (!read.ok()) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(package::ListEmbeddedFiles(read.value()));
}
BENCHMARK(BM_ListEmbeddedFiles)->Unit(benchmark::kMicrosecond);

void BM_BuildPackage(benchmark::State& state) {
  // The description is built before the loop, so the timing covers BuildPackage alone, in memory
  // with no file written.
  const package::PackageDescription d = ThousandSlides();
  for (auto _ : state) {
    auto bytes = package::BuildPackage(d);
    if (!bytes.ok()) state.SkipWithError("build failed");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BuildPackage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
