// Loading a large photo: libjpeg-turbo at full and reduced size beside Qt's reader, and a
// whole slide composed from that photo on a 1080p window in sizing modes 0 and 2 (mode 2
// with the whole photo decoded, and with only its part on screen).
//
// The 6000 x 4000 JPEG (quality 90, gradients with grain) is made at start in a temporary
// folder. After the timings, every case runs once more in a fresh process of this program
// (--peak-rss=CASE) and its peak resident size is printed: a peak only ever grows, so one
// process per case is the only way to see each case's own.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PhotoSaver.h"
#include "gfx/Bitmap32.h"
#include "gfx/BitmapImage.h"
#include "package/Extraction.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "platform/TempFolder.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/JpegDecoder.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/Placement.h"
#include "slideshow/SlideComposer.h"

namespace {

constexpr int kPhotoW = 6000, kPhotoH = 4000;
constexpr int kWindowW = 1920, kWindowH = 1080;

std::string g_dir;  // where the photo and the saver live

std::string PhotoPath() { return g_dir + "/photo.jpg"; }
std::string SaverPath() { return g_dir + "/photo.scr"; }

// Smooth light and colour with film-like grain, so the entropy coder has real work.
void MakePhoto(const std::string& path) {
  QImage image(kPhotoW, kPhotoH, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < kPhotoH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPhotoW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      const int r = (x * 200 / kPhotoW) + 30 + grain;
      const int g = (y * 180 / kPhotoH) + 40 + grain;
      const int b = (((x >> 7) ^ (y >> 7)) & 1 ? 150 : 90) + grain;
      row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
  }
  if (!image.save(QString::fromStdString(path), "JPEG", 90)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void MakeSaver() { bench::WritePhotoSaver(g_dir, PhotoPath(), SaverPath()); }

// The slide loader bound to the window, through the composer's own slot for it where the
// composer has one; else as its general loader, which places this photo the same way (a
// reduced decode keeps its aspect exactly: 6000 / 2 = 3000).
template <typename Sources>
void UseWindowLoader(Sources& sources, int mode) {
  sources.load_picture = slideshow::LoadFullPicture;
  if constexpr (requires { sources.load_slide_picture; }) {
    sources.load_slide_picture = slideshow::MakeSlidePictureLoader(kWindowW, kWindowH);
  } else {
    const QSize box = slideshow::DisplayBoxForMode(mode, kWindowW, kWindowH);
    sources.load_picture = [box](const std::string& path) -> std::optional<QImage> {
      auto picture = slideshow::LoadPicture(path, box.width(), box.height());
      if (!picture) return std::nullopt;
      return std::move(picture->image);
    };
  }
}

// Composes slide 0 in `mode` on a 1080p window, with the picture loader or Qt's reader.
struct Composition {
  package::PackageFile data;
  QImage backdrop{kWindowW, kWindowH, QImage::Format_RGB32};
  slideshow::SlideComposer composer;
  slideshow::SlideSources sources;

  Composition(int mode, bool with_qt, bool visible_part = false) {
    data = bench::ReadSaver(SaverPath());
    backdrop.fill(Qt::black);
    sources.package = &data;
    sources.global_size_mode = mode;
    sources.backdrop = &backdrop;
    sources.random = [](int n) { return n > 0 ? n / 2 : 0; };
    if (with_qt) {
      sources.load_picture = slideshow::LoadPictureWithQt;
    } else {
      UseWindowLoader(sources, mode);
    }
    if (visible_part) sources.load_slide_part = slideshow::MakeSlidePartLoader();
  }

  bool ComposeOnce() {
    slideshow::ComposedSlide slide = composer.Compose(sources, 0, false, kWindowW, kWindowH);
    package::DeleteTempFile(slide.temp_file);
    return slide.status == slideshow::ComposedSlide::Status::kPicture;
  }
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_JpegTurbo(benchmark::State& state) {
  const int box_w = static_cast<int>(state.range(0)), box_h = static_cast<int>(state.range(1));
  for (auto _ : state) {
    auto picture = slideshow::DecodeJpegFile(PhotoPath(), box_w, box_h);
    if (!picture.ok()) state.SkipWithError(picture.error().c_str());
    benchmark::DoNotOptimize(picture);
  }
  state.SetLabel("reduction 1/" +
                 std::to_string(slideshow::ReductionFor(kPhotoW, kPhotoH, box_w, box_h)));
}
BENCHMARK(BM_JpegTurbo)
    ->Args({0, 0})
    ->Args({kWindowW, kWindowH})
    ->Args({1280, 720})
    ->Args({640, 480})
    ->ArgNames({"box_w", "box_h"})
    ->Unit(benchmark::kMillisecond);

void BM_QtReader(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(PhotoPath()));
    if (scale > 1) reader.setScaledSize(QSize(kPhotoW / scale, kPhotoH / scale));
    QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_QtReader)->Arg(1)->Arg(2)->ArgName("reduction")->Unit(benchmark::kMillisecond);

void BM_ComposeSlide(benchmark::State& state) {
  Composition composition(static_cast<int>(state.range(0)), state.range(1) != 0,
                          state.range(2) != 0);
  const long faults_before = MinorFaults();
  for (auto _ : state) {
    if (!composition.ComposeOnce()) state.SkipWithError("compose failed");
  }
  // Fresh pages cost a fault each (and a lot on virtual machines): shown per slide.
  state.counters["page_faults"] = benchmark::Counter(
      static_cast<double>(MinorFaults() - faults_before), benchmark::Counter::kAvgIterations);
  state.SetLabel(state.range(1)   ? "Qt reader"
                 : state.range(2) ? "picture loader, visible part"
                                  : "picture loader");
}
BENCHMARK(BM_ComposeSlide)
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Args({2, 0, 1})
    ->Args({0, 1, 0})
    ->Args({2, 1, 0})
    ->ArgNames({"mode", "qt", "part"})
    ->Unit(benchmark::kMillisecond);

// The steps of a mode-0 slide one by one, to show where the composition's time goes.
void BM_SlideStep(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  Composition composition(0, false);
  const std::string temp =
      package::TempFilePath(platform::GetTempFolder(), package::kSlideTag, ".JPG");
  if (const base::Status extracted = package::ExtractEmbeddedRange(
          SaverPath(), package::SlideItemRange(composition.data, 0), temp);
      !extracted.ok()) {
    state.SkipWithError(extracted.error().c_str());
    return;
  }
  const QImage decoded = slideshow::LoadPicture(temp, kWindowW, kWindowH)->image;
  gfx::Bitmap32 picture;
  gfx::AssignFromImage(picture, decoded);
  gfx::Bitmap32 frame(kWindowW, kWindowH);
  const gfx::Rect rect =
      slideshow::PlacePicture(0, kWindowW, kWindowH, kPhotoW, kPhotoH, [](int) { return 0; });
  for (auto _ : state) {
    switch (step) {
      case 0:
        benchmark::DoNotOptimize(package::ExtractEmbeddedRange(
            SaverPath(), package::SlideItemRange(composition.data, 0), temp));
        break;
      case 1:
        benchmark::DoNotOptimize(slideshow::LoadPicture(temp, kWindowW, kWindowH));
        break;
      case 2: {
        gfx::Bitmap32 copy;
        gfx::AssignFromImage(copy, decoded);
        benchmark::DoNotOptimize(copy.Bits());
        break;
      }
      default:
        slideshow::BlendPicture(picture, frame, rect, nullptr, true);
        benchmark::DoNotOptimize(frame.Bits());
    }
  }
  package::DeleteTempFile(temp);
  static const char* const kNames[] = {"extract", "decode 1/2", "to bitmap", "blend"};
  state.SetLabel(kNames[std::min(step, 3)]);
}
BENCHMARK(BM_SlideStep)->DenseRange(0, 3)->ArgName("step")->Unit(benchmark::kMillisecond);

// The cases measured for peak memory, each once in its own process.
const std::map<std::string, std::function<bool()>>& PeakCases() {
  static const std::map<std::string, std::function<bool()>> cases = {
      {"baseline", [] { return true; }},
      {"jpeg_full", [] { return slideshow::DecodeJpegFile(PhotoPath(), 0, 0).ok(); }},
      {"jpeg_1920x1080",
       [] { return slideshow::DecodeJpegFile(PhotoPath(), kWindowW, kWindowH).ok(); }},
      {"qt_reader_full",
       [] { return !QImageReader(QString::fromStdString(PhotoPath())).read().isNull(); }},
      {"compose_mode0", [] { return Composition(0, false).ComposeOnce(); }},
      {"compose_mode2", [] { return Composition(2, false).ComposeOnce(); }},
      {"compose_mode2_part", [] { return Composition(2, false, true).ComposeOnce(); }},
      {"compose_mode0_qt", [] { return Composition(0, true).ComposeOnce(); }},
      {"compose_mode2_qt", [] { return Composition(2, true).ComposeOnce(); }},
  };
  return cases;
}

// The peak resident size of this process image (VmHWM). Not ru_maxrss: Linux carries that
// over from the forked parent across exec, so every child would report the parent's peak.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void ReportPeaks() {
  std::printf("\nPeak resident size, one fresh process per case (MB):\n");
  std::printf("%-20s %10s %14s\n", "case", "peak", "over baseline");
  long baseline = 0;
  for (const auto& [name, run] : PeakCases()) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--peak-rss=%1").arg(QString::fromStdString(name)),
                 QString("--dir=%1").arg(QString::fromStdString(g_dir))});
    child.waitForFinished(120000);
    const long kb = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
    if (child.exitCode() != 0 || kb <= 0) {
      std::printf("%-20s failed\n", name.c_str());
      continue;
    }
    if (name == "baseline") baseline = kb;
    std::printf("%-20s %10.1f %14.1f\n", name.c_str(), kb / 1024.0, (kb - baseline) / 1024.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // BENCH_KEEP_HEAP=1: large blocks stay in the heap and are reused instead of being mapped
  // and unmapped per slide, to show what the fresh-page faults cost.
  if (qEnvironmentVariableIntValue("BENCH_KEEP_HEAP") == 1) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::string peak_case;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--peak-rss=", 11) == 0) peak_case = argv[i] + 11;
    if (std::strncmp(argv[i], "--dir=", 6) == 0) g_dir = argv[i] + 6;
  }
  if (!peak_case.empty()) {
    const auto found = PeakCases().find(peak_case);
    if (found == PeakCases().end() || !found->second()) return 1;
    std::printf("%ld\n", PeakRssKb());
    return 0;
  }

  QTemporaryDir dir;
  g_dir = dir.path().toStdString();
  MakePhoto(PhotoPath());
  MakeSaver();
  std::printf("photo: %d x %d, %zu bytes\n", kPhotoW, kPhotoH,
              bench::FileBytes(PhotoPath()).size());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportPeaks();
  return 0;
}
