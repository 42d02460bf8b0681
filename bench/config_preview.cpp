// Cost of the configuration box's effect preview: every effect played at 119 x 95 with
// the preview's 32 steps and no frame delay, onto the real display widget, the worker's
// copies going through the main thread as in the box. Reports the time per frame.
//
//   bench_config_preview [--effects=FIRST-LAST] [google benchmark flags]
//
// Counters: wall_us and cpu_us per frame (the process's CPU time, both threads), frames.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "config/EffectPreview.h"
#include "config/PreviewPictures.h"
#include "display/DisplayWidget.h"
#include "trans/Catalogue.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"

namespace {

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void PreviewFrame(benchmark::State& state, int effect) {
  display::DisplayWidget display;
  display.resize(config::kPreviewWidth, config::kPreviewHeight);
  const gfx::Bitmap32 pictures[2] = {config::PaintCloudySky(), config::PaintSunsetOverWater()};
  display.Bitmap() = pictures[1];
  trans::QtSynchronizer sync;
  trans::Engine engine(sync);
  int frames = 0;
  double wall = 0;
  double cpu = 0;
  int toggle = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuSeconds();
    if (engine.StartTransition(display, pictures[toggle], effect, 0, config::EffectPreview::kSteps,
                               nullptr) == trans::StartResult::kRunning &&
        !engine.WaitForTransitionEnd()) {
      state.SkipWithError("the transition never ended");
      break;
    }
    cpu += ProcessCpuSeconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames += config::EffectPreview::kSteps;
    toggle ^= 1;
  }
  state.counters["wall_us"] = 1e6 * wall / frames;
  state.counters["cpu_us"] = 1e6 * cpu / frames;
  state.counters["frames"] = frames;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int first = 1;
  int last = trans::kEffectCount;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--effects=", 10) == 0)
      std::sscanf(argv[i] + 10, "%d-%d", &first, &last);
  }
  for (int e = first; e <= last; ++e) {
    benchmark::RegisterBenchmark(("preview/" + std::to_string(e)).c_str(),
                                 [e](benchmark::State& s) { PreviewFrame(s, e); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
