// Time per frame of every transition effect at 1920 x 1080 (or --size) with the
// slideshow's default step count for that width and no frame delay: the worker's geometry
// and composition plus its canvas copies into a real bitmap, made as the display widget
// makes them, the final full-frame copy left out.
//
//   bench_trans_effects [--effects=FIRST-LAST] [--size=WxH] [--steps=N]
//                       [google benchmark flags]
//
// --steps plays every effect in N steps instead: fewer frames spread over the same
// course, for a run under an instruction counter (valgrind --tool=cachegrind
// --cache-sim=no), where the processor's own counters are not to be had.
//
// Counters: mean_ms and worst_ms per frame (wall clock), cpu_mean_ms and cpu_worst_ms (the
// worker thread's CPU time, steadier on a busy machine), all_cpu_mean_ms (the CPU time of
// every thread of the process: the worker and the row-band helpers that split its
// whole-frame loops), frames per effect. SLIDESAVER_ROW_BANDS=1 keeps every loop on the
// worker, as before the split.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "display/WindowSurface.h"
#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "trans/Catalogue.h"
#include "trans/Engine.h"
#include "trans/Random.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

namespace {

int frame_width = 1920;
int frame_height = 1080;
int step_count = 0;  // 0: the slideshow's default for the width

// A canvas that really copies, as the display does, without keeping a list of copies.
class BitmapCanvas : public gfx::Canvas {
 public:
  explicit BitmapCanvas(const gfx::Bitmap32& start) : image_(start) {}
  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }
  void CopyRect(const gfx::Rect& dst, const gfx::Bitmap32& src, const gfx::Rect& sr) override {
    display::CopyToWindowSurface(image_, dst, src, sr);
  }
  void ShowWholeFrame(gfx::Bitmap32& frame) override {
    display::ShowWholeFrameOnWindowSurface(image_, frame);
  }
  void StretchCopyVia(const gfx::Rect& dst, const gfx::Bitmap32& src, const gfx::Rect& sr,
                      gfx::StretchFilter filter, gfx::Bitmap32& via) override {
    display::StretchOntoWindowSurface(image_, dst, src, sr, filter, via);
  }
  void ReadRect(const gfx::Rect& r, gfx::Bitmap32& dst) const override {
    const gfx::Rect c = gfx::Intersect(r, image_.BoundsRect());
    if (!c.IsEmpty()) dst.CopyRect(c.Left, c.Top, c, image_);
  }

 private:
  gfx::Bitmap32 image_;
};

gfx::Bitmap32 Picture(int w, int h, int seed) {
  gfx::Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    gfx::Pixel* row = b.Row(y);
    for (int x = 0; x < w; ++x)
      row[x] = gfx::MakePixel(static_cast<uint8_t>(x * seed), static_cast<uint8_t>(y + seed),
                              static_cast<uint8_t>((x ^ y) + seed));
  }
  return b;
}

const gfx::Bitmap32& OldPicture() {
  static const gfx::Bitmap32 b = Picture(frame_width, frame_height, 3);
  return b;
}
const gfx::Bitmap32& NewPicture() {
  static const gfx::Bitmap32 b = Picture(frame_width, frame_height, 7);
  return b;
}

// CPU time of this thread: on a shared machine wall time also counts other processes.
double CpuMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
// Includes the band helpers, which are idle outside the worker's frames.
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

void PlayEffect(benchmark::State& state, int effect) {
  using Clock = std::chrono::steady_clock;
  const int steps = step_count > 0 ? step_count : trans::TransitionStepsFor(frame_width, 4);
  double total_ms = 0, worst_ms = 0, cpu_total_ms = 0, cpu_worst_ms = 0, all_cpu_total_ms = 0;
  long frames = 0;
  // One engine for all runs: its workers reuse each other's frames, as in a show.
  trans::DirectSynchronizer sync;
  trans::Engine engine(sync);
  for (auto _ : state) {
    state.PauseTiming();
    trans::RandSeed(1);
    engine.PrepareDirectRun(steps);
    engine.SetTransitionNoFinalCopy(true);  // the final copy is not the effect's
    BitmapCanvas canvas(OldPicture());
    trans::TTransThread worker(engine, effect, canvas, NewPicture(), 0);
    Clock::time_point frame_start;
    double cpu_start = 0, all_cpu_start = 0;
    bool in_frame = false;
    worker.FrameHook = [&](trans::TTransThread::Event event) {
      const Clock::time_point now = Clock::now();
      const double cpu_now = ThreadCpuMs();
      const double all_cpu_now = ProcessCpuMs();
      if (in_frame) {
        const double ms = std::chrono::duration<double, std::milli>(now - frame_start).count();
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
        cpu_total_ms += cpu_now - cpu_start;
        cpu_worst_ms = std::max(cpu_worst_ms, cpu_now - cpu_start);
        all_cpu_total_ms += all_cpu_now - all_cpu_start;
        ++frames;
      }
      in_frame = event == trans::TTransThread::Event::kFrameBegin;
      frame_start = now;
      cpu_start = cpu_now;
      all_cpu_start = all_cpu_now;
    };
    state.ResumeTiming();
    worker.Execute();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / iterations;
  state.counters["mean_ms"] = frames ? total_ms / frames : 0;
  state.counters["worst_ms"] = worst_ms;
  state.counters["cpu_mean_ms"] = frames ? cpu_total_ms / frames : 0;
  state.counters["cpu_worst_ms"] = cpu_worst_ms;
  state.counters["all_cpu_mean_ms"] = frames ? all_cpu_total_ms / frames : 0;
}

// "--effects=A-B" or "--effects=N": which catalogue numbers to register.
bool TakeRange(int& argc, char** argv, int& first, int& last) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--effects=", 10) != 0) continue;
    int a = 0, b = 0;
    const int n = std::sscanf(arg + 10, "%d-%d", &a, &b);
    if (n < 1) return false;
    first = a;
    last = n == 2 ? b : a;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return first >= 1 && last <= trans::kEffectCount && first <= last;
  }
  return true;
}

// "--size=WxH" or "--size WxH": the frame's size.
bool TakeSize(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* value = nullptr;
    int used = 1;
    if (std::strncmp(argv[i], "--size=", 7) == 0) {
      value = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      value = argv[i + 1];
      used = 2;
    } else {
      continue;
    }
    if (std::sscanf(value, "%dx%d", &frame_width, &frame_height) != 2) return false;
    for (int j = i; j + used < argc; ++j) argv[j] = argv[j + used];
    argc -= used;
    return frame_width >= 1 && frame_height >= 1 && frame_width <= 16384 && frame_height <= 16384;
  }
  return true;
}

// "--steps=N": the step count of every effect.
bool TakeSteps(int& argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--steps=", 8) != 0) continue;
    if (std::sscanf(argv[i] + 8, "%d", &step_count) != 1) return false;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return step_count >= 1 && step_count <= 100000;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1, last = trans::kEffectCount;
  if (!TakeRange(argc, argv, first, last)) {
    std::fprintf(stderr, "--effects needs FIRST-LAST within 1-%d\n", trans::kEffectCount);
    return 2;
  }
  if (!TakeSize(argc, argv)) {
    std::fprintf(stderr, "--size needs WIDTHxHEIGHT, each 1 to 16384\n");
    return 2;
  }
  if (!TakeSteps(argc, argv)) {
    std::fprintf(stderr, "--steps needs a count from 1 to 100000\n");
    return 2;
  }
  for (const trans::CatalogueEntry& e : trans::Catalogue()) {
    if (e.number < first || e.number > last) continue;
    char name[96];
    std::snprintf(name, sizeof name, "Effect/%03d %s", e.number, e.name);
    benchmark::RegisterBenchmark(name, PlayEffect, e.number)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
