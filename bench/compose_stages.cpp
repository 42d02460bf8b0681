// Where a sizing-mode-0 slide of a 24 MP photo on a 1080p window spends its time: each
// step of SlideComposer::Compose on its own, the whole composition, and the first
// composition of a fresh process (what the first slide prepared ahead in a run pays).
//
//   bench_compose_stages [--photo=FILE.jpg] [benchmark flags]
//   BENCH_DEFAULT_HEAP=1 bench_compose_stages     # glibc's heap settings, not the run-time's
//
// Without --photo a 6000 x 4000 JPEG with fine grain is made in a temporary folder;
// bench/slide_change.sh's ImageMagick photo is the one the run-time figures come from.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PhotoSaver.h"
#include "gfx/Bitmap32.h"
#include "gfx/BitmapImage.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "platform/TempFolder.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/ExifOrientation.h"
#include "slideshow/JpegDecoder.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/Placement.h"
#include "slideshow/SlideComposer.h"

namespace {

constexpr int kWindowW = 1920, kWindowH = 1080;

std::string g_dir;    // where the saver lives
std::string g_photo;  // the photo in it

std::string SaverPath() { return g_dir + "/photo.scr"; }

// Light and colour with strong per-channel grain: about as much for the entropy decoder
// as a photo of a detailed scene.
void MakePhoto(const std::string& path) {
  constexpr int kW = 6000, kH = 4000;
  QImage image(kW, kH, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kW; ++x) {
      int c[3];
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1664525u + 1013904223u;
        c[k] = std::clamp(
            (k + 1) * 60 + x * 80 / kW + y * 40 / kH + static_cast<int>(seed >> 27) - 16, 0, 255);
      }
      row[x] = qRgb(c[0], c[1], c[2]);
    }
  }
  if (!image.save(QString::fromStdString(path), "JPEG", 90)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void MakeSaver() { bench::WritePhotoSaver(g_dir, g_photo, SaverPath()); }

struct Composition {
  package::PackageFile data;
  QImage backdrop{kWindowW, kWindowH, QImage::Format_RGB32};
  slideshow::SlideComposer composer;
  slideshow::SlideSources sources;

  explicit Composition(int mode) {
    data = bench::ReadSaver(SaverPath());
    backdrop.fill(Qt::black);
    sources.package = &data;
    sources.global_size_mode = mode;
    sources.backdrop = &backdrop;
    sources.random = [](int) { return 0; };
    sources.load_picture = slideshow::LoadFullPicture;
    sources.load_slide_picture = slideshow::MakeSlidePictureLoader(kWindowW, kWindowH);
    sources.load_slide_part = slideshow::MakeSlidePartLoader();
  }

  bool ComposeOnce() {
    slideshow::ComposedSlide slide = composer.Compose(sources, 0, false, kWindowW, kWindowH);
    package::DeleteTempFile(slide.temp_file);
    // As the preparer does: only the frame is kept.
    composer.ReleasePicture();
    return slide.status == slideshow::ComposedSlide::Status::kPicture;
  }
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// CPU time of every thread of this process, in milliseconds: a band split over the pool
// counts in full, and a busy machine stretches it far less than the wall time.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Counts {
  long faults = MinorFaults();
  double cpu_ms = ProcessCpuMs();
};

void Report(benchmark::State& state, const Counts& before) {
  state.counters["page_faults"] = benchmark::Counter(
      static_cast<double>(MinorFaults() - before.faults), benchmark::Counter::kAvgIterations);
  state.counters["process_cpu_ms"] =
      benchmark::Counter(ProcessCpuMs() - before.cpu_ms, benchmark::Counter::kAvgIterations);
}

void BM_Compose(benchmark::State& state) {
  Composition composition(static_cast<int>(state.range(0)));
  const Counts before;
  for (auto _ : state) {
    if (!composition.ComposeOnce()) state.SkipWithError("compose failed");
  }
  Report(state, before);
}
BENCHMARK(BM_Compose)->Arg(0)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

enum Stage { kExtract, kOrientation, kDecode, kToBitmap, kFrame, kBlend, kStageCount };
const char* const kStageNames[] = {"extract",   "EXIF orientation", "decode (reduced)",
                                   "to bitmap", "frame + backdrop", "stretch + blend"};

// The steps of a mode-0 composition one by one, each on the previous step's result.
void BM_Stage(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  Composition composition(0);
  const std::string temp =
      package::TempFilePath(platform::GetTempFolder(), package::kSlideTag, ".JPG");
  const package::EmbeddedRange range = package::SlideItemRange(composition.data, 0);
  if (!composition.data.Extract(range, temp).ok()) {
    state.SkipWithError("extract failed");
    return;
  }
  const QImage decoded = slideshow::LoadPicture(temp, kWindowW, kWindowH)->image;
  gfx::Bitmap32 picture;
  gfx::AssignFromImage(picture, decoded);
  gfx::Bitmap32 frame(kWindowW, kWindowH);
  frame.ResetAlpha();
  const QSize own = slideshow::LoadPicture(temp, kWindowW, kWindowH)->original_size;
  const gfx::Rect rect = slideshow::PlacePicture(0, kWindowW, kWindowH, own.width(), own.height(),
                                                 [](int) { return 0; });
  const Counts before;
  for (auto _ : state) {
    switch (stage) {
      case kExtract:
        benchmark::DoNotOptimize(composition.data.Extract(range, temp));
        break;
      case kOrientation:
        benchmark::DoNotOptimize(slideshow::ReadExifOrientation(temp));
        break;
      case kDecode:
        benchmark::DoNotOptimize(slideshow::DecodeJpegFile(temp, kWindowW, kWindowH));
        break;
      case kToBitmap: {
        gfx::Bitmap32 copy;
        gfx::AssignDrawnOnTransparent(copy, decoded);
        benchmark::DoNotOptimize(copy.Bits());
        break;
      }
      case kFrame: {
        gfx::Bitmap32 fresh(kWindowW, kWindowH);
        gfx::CopyFromImage(fresh, 0, 0, composition.backdrop, fresh.BoundsRect());
        fresh.ResetAlpha();
        benchmark::DoNotOptimize(fresh.Bits());
        break;
      }
      default:
        slideshow::BlendPicture(picture, frame, rect, nullptr, true);
        benchmark::DoNotOptimize(frame.Bits());
    }
  }
  Report(state, before);
  package::DeleteTempFile(temp);
  state.SetLabel(kStageNames[std::min(stage, kStageCount - 1)]);
}
BENCHMARK(BM_Stage)
    ->DenseRange(0, kStageCount - 1)
    ->ArgName("stage")
    ->Unit(benchmark::kMillisecond);

// The first and second composition in this process, in milliseconds.
void FirstTwo(int mode) {
  Composition composition(mode);
  for (int i = 0; i < 2; ++i) {
    QElapsedTimer clock;
    clock.start();
    const long before = MinorFaults();
    if (!composition.ComposeOnce()) std::exit(1);
    std::printf("%lld %ld ", static_cast<long long>(clock.elapsed()), MinorFaults() - before);
  }
  std::printf("\n");
}

void ReportFirstCompositions() {
  std::printf("\nFirst compositions of a fresh process (ms, page faults), mode 0:\n");
  for (int run = 0; run < 3; ++run) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--first-two", QString("--dir=%1").arg(QString::fromStdString(g_dir))});
    child.waitForFinished(120000);
    const QStringList v =
        QString::fromLatin1(child.readAllStandardOutput()).simplified().split(' ');
    if (child.exitCode() != 0 || v.size() < 4) {
      std::printf("  failed\n");
      continue;
    }
    std::printf("  first %s ms (%s faults), second %s ms (%s faults)\n", qPrintable(v[0]),
                qPrintable(v[1]), qPrintable(v[2]), qPrintable(v[3]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The heap as the run-time sets it up (src/app/main/main.cpp): large blocks kept and
  // reused, two arenas. BENCH_DEFAULT_HEAP=1 leaves glibc's defaults.
  if (qEnvironmentVariableIntValue("BENCH_DEFAULT_HEAP") != 1) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  bool first_two = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--first-two") == 0) first_two = true;
    if (std::strncmp(argv[i], "--dir=", 6) == 0) g_dir = argv[i] + 6;
    if (std::strncmp(argv[i], "--photo=", 8) == 0) g_photo = argv[i] + 8;
  }
  if (first_two) {
    FirstTwo(0);
    return 0;
  }
  QTemporaryDir dir;
  g_dir = dir.path().toStdString();
  if (g_photo.empty()) {
    g_photo = g_dir + "/photo.jpg";
    MakePhoto(g_photo);
  }
  MakeSaver();
  std::printf("photo: %s, %zu bytes; load %s\n", g_photo.c_str(), bench::FileBytes(g_photo).size(),
              [] {
                std::ifstream in("/proc/loadavg");
                static std::string line;
                std::getline(in, line);
                return line.c_str();
              }());
  // Our own flags are not benchmark's.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--photo=", 8) != 0) rest.push_back(argv[i]);
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportFirstCompositions();
  return 0;
}
