// Per-frame cost of the zoom and fade effects at full HD, and the crossfade side by side
// with FFmpeg's xfade filter (fade transition, one thread) on the same two pictures.
//
// Our figures are per transition frame as the worker draws them: composing in Scratch
// plus the copy onto an in-memory canvas, Delay 0, TransitionStepsFor(1920, 4) steps.
// FFmpeg's are the CPU time of a run that crossfades the two pictures over the same
// number of frames, less a run that only reads them and passes frames through; both are
// CPU times, which stay honest on a loaded machine where wall time does not.
//
// Without an ffmpeg on PATH (or in $FFMPEG) the comparison is skipped with a note.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "trans/Engine.h"
#include "trans/FadeRows.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The window's surface stand-in: a plain bitmap; copies are block copies.
class MemoryCanvas : public gfx::Canvas {
 public:
  explicit MemoryCanvas(const gfx::Bitmap32& start) : image_(start) {}
  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }
  void CopyRect(const gfx::Rect& dst, const gfx::Bitmap32& src,
                const gfx::Rect& src_rect) override {
    image_.StretchCopy(dst, src_rect, src, gfx::StretchFilter::kNearest);
  }
  void ReadRect(const gfx::Rect& r, gfx::Bitmap32& dst) const override {
    const gfx::Rect c = gfx::Intersect(r, image_.BoundsRect());
    if (!c.IsEmpty()) dst.CopyRect(c.Left, c.Top, c, image_);
  }

 private:
  gfx::Bitmap32 image_;
};

// Two different, busy pictures (no shortcut for flat colour or equal pixels applies).
gfx::Bitmap32 Picture(uint32_t seed) {
  gfx::Bitmap32 b(kWidth, kHeight);
  uint32_t s = seed;
  for (int y = 0; y < kHeight; ++y) {
    gfx::Pixel* row = b.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      s = s * 1664525u + 1013904223u;
      const uint32_t r = (x * 255 / kWidth + (s >> 28)) & 0xFF;
      const uint32_t g = (y * 255 / kHeight + (s >> 24 & 0xF)) & 0xFF;
      row[x] = gfx::MakePixel(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                              static_cast<uint8_t>(s >> 8));
    }
  }
  return b;
}

const gfx::Bitmap32& OldPicture() {
  static const gfx::Bitmap32 b = Picture(1);
  return b;
}
const gfx::Bitmap32& NewPicture() {
  static const gfx::Bitmap32 b = Picture(2);
  return b;
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double WallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct FrameTimes {
  std::vector<double> cpu, wall;  // per frame, milliseconds
};

// Plays one effect on a fresh canvas and times every frame from its start to the next
// frame's start (the last one to the end of the effect), final copy excluded.
FrameTimes PlayOnce(int effect, int steps) {
  trans::DirectSynchronizer sync;
  trans::Engine engine(sync);
  engine.PrepareDirectRun(steps);
  MemoryCanvas canvas(OldPicture());
  trans::TTransThread worker(engine, effect, canvas, NewPicture(), 0);
  std::vector<double> cpu, wall;
  worker.FrameHook = [&](trans::TTransThread::Event) {
    cpu.push_back(ThreadCpuMs());
    wall.push_back(WallMs());
  };
  worker.Execute();
  FrameTimes t;
  for (size_t i = 0; i + 1 < cpu.size(); ++i) {
    t.cpu.push_back(cpu[i + 1] - cpu[i]);
    t.wall.push_back(wall[i + 1] - wall[i]);
  }
  return t;
}

struct Summary {
  double mean_cpu = 0, worst_cpu = 0, mean_wall = 0, worst_wall = 0;
  int frames = 0;
};

Summary Summarise(const FrameTimes& t) {
  Summary s;
  s.frames = static_cast<int>(t.cpu.size());
  if (s.frames == 0) return s;
  for (double v : t.cpu) s.mean_cpu += v;
  for (double v : t.wall) s.mean_wall += v;
  s.mean_cpu /= s.frames;
  s.mean_wall /= s.frames;
  s.worst_cpu = *std::max_element(t.cpu.begin(), t.cpu.end());
  s.worst_wall = *std::max_element(t.wall.begin(), t.wall.end());
  return s;
}

// Best run of an effect: the lowest mean over the benchmark's repetitions, which is the
// figure least disturbed by other work on the machine.
std::optional<Summary> g_best[121];

void BM_Effect(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const int steps = trans::TransitionStepsFor(kWidth, 4);
  for (auto _ : state) {
    const Summary s = Summarise(PlayOnce(effect, steps));
    state.SetIterationTime(s.mean_cpu * s.frames / 1e3);
    if (!g_best[effect] || s.mean_cpu < g_best[effect]->mean_cpu) g_best[effect] = s;
  }
  const Summary& b = *g_best[effect];
  state.counters["frames"] = b.frames;
  state.counters["cpu_ms_mean"] = b.mean_cpu;
  state.counters["cpu_ms_worst"] = b.worst_cpu;
  state.counters["wall_ms_mean"] = b.mean_wall;
  state.counters["wall_ms_worst"] = b.worst_wall;
}

// The two halves of a crossfade frame on their own, to tell what bounds it: composing
// the frame (old and new read, Scratch written) and the whole-frame copy to the canvas.
void BM_CrossfadeCompose(benchmark::State& state) {
  gfx::Bitmap32 scratch(kWidth, kHeight);
  int a = 1;
  for (auto _ : state) {
    const double start = ThreadCpuMs();
    for (int y = 0; y < kHeight; ++y)
      trans::CrossfadeRow(scratch.Row(y), OldPicture().Row(y), NewPicture().Row(y), kWidth, a);
    state.SetIterationTime((ThreadCpuMs() - start) / 1e3);
    a = a % 254 + 1;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrossfadeCompose)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CrossfadeCanvasCopy(benchmark::State& state) {
  const gfx::Bitmap32& src = NewPicture();
  MemoryCanvas canvas(OldPicture());
  for (auto _ : state) {
    const double start = ThreadCpuMs();
    canvas.CopyRect(src.BoundsRect(), src, src.BoundsRect());
    state.SetIterationTime((ThreadCpuMs() - start) / 1e3);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrossfadeCanvasCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- FFmpeg ----

std::string FindFfmpeg() {
  if (const char* env = std::getenv("FFMPEG"); env && *env)
    return access(env, X_OK) == 0 ? env : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/ffmpeg";
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// One picture as a raw planar G, B, R, A frame: a layout xfade works on directly, so no
// pixel-format conversion enters FFmpeg's figures.
bool WriteGbrap(const gfx::Bitmap32& b, const std::string& path) {
  std::vector<uint8_t> planes(static_cast<size_t>(b.Width()) * b.Height() * 4);
  const size_t n = static_cast<size_t>(b.Width()) * b.Height();
  for (size_t i = 0; i < n; ++i) {
    const gfx::Pixel p = b.Bits()[i];
    planes[i] = gfx::GreenOf(p);
    planes[n + i] = gfx::BlueOf(p);
    planes[2 * n + i] = gfx::RedOf(p);
    planes[3 * n + i] = gfx::AlphaOf(p);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(planes.data()),
            static_cast<std::streamsize>(planes.size()));
  return static_cast<bool>(out);
}

struct ChildTimes {
  bool ok = false;
  double cpu_ms = 0, wall_ms = 0;
};

// Runs ffmpeg with an argument list (no shell), output to /dev/null.
ChildTimes RunFfmpeg(const std::string& ffmpeg, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ffmpeg.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildTimes t;
  const double start = WallMs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return t;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return t;
  t.wall_ms = WallMs() - start;
  t.cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
             (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

struct FfmpegSetup {
  std::string ffmpeg, dir, old_raw, new_raw;
  int frames = 0;
};

FfmpegSetup* g_ffmpeg = nullptr;

// The two inputs are read once and repeated in memory by the loop filter; xfade then
// blends them over `frames` frames at 25 frames a second. The reference graph reads the
// same inputs and repeats the second picture as often, without blending.
std::vector<std::string> FfmpegArgs(const FfmpegSetup& f, bool blend) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string loop =
      "loop=loop=" + std::to_string(f.frames - 1) + ":size=1:start=0,setpts=N/25/TB";
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2f", f.frames / 25.0);
  const std::string graph = blend ? "[0]" + loop + "[a];[1]" + loop +
                                        "[b];[a][b]xfade=transition=fade:duration=" + duration +
                                        ":offset=0"
                                  : "[0]nullsink;[1]" + loop;
  std::vector<std::string> args = {"-hide_banner",
                                   "-nostdin",
                                   "-loglevel",
                                   "error",
                                   "-filter_threads",
                                   "1",
                                   "-filter_complex_threads",
                                   "1"};
  for (const std::string* in : {&f.old_raw, &f.new_raw}) {
    for (const char* a : {"-threads", "1", "-f", "rawvideo", "-pix_fmt", "gbrap", "-s"})
      args.push_back(a);
    args.push_back(size);
    args.push_back("-i");
    args.push_back(*in);
  }
  for (const char* a : {"-filter_complex"}) args.push_back(a);
  args.push_back(graph);
  for (const char* a : {"-threads", "1", "-f", "null", "-"}) args.push_back(a);
  return args;
}

std::optional<double> g_ffmpeg_blend_ms, g_ffmpeg_reference_ms, g_ffmpeg_blend_wall_ms;

// Arg 1: the crossfade run; 0: the reference run. Time per output frame.
void BM_FfmpegXfade(benchmark::State& state) {
  const bool blend = state.range(0) != 0;
  const std::vector<std::string> args = FfmpegArgs(*g_ffmpeg, blend);
  for (auto _ : state) {
    const ChildTimes t = RunFfmpeg(g_ffmpeg->ffmpeg, args);
    if (!t.ok) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    state.SetIterationTime(t.cpu_ms / 1e3);
    const double per_frame = t.cpu_ms / g_ffmpeg->frames;
    auto& best = blend ? g_ffmpeg_blend_ms : g_ffmpeg_reference_ms;
    if (!best || per_frame < *best) {
      best = per_frame;
      if (blend) g_ffmpeg_blend_wall_ms = t.wall_ms / g_ffmpeg->frames;
    }
  }
  state.counters["frames"] = g_ffmpeg->frames;
  state.counters["cpu_ms_per_frame"] = *(blend ? g_ffmpeg_blend_ms : g_ffmpeg_reference_ms);
}

void PrintComparison() {
  std::printf("\nPer transition frame at %dx%d, %d steps (CPU time, best run):\n", kWidth, kHeight,
              trans::TransitionStepsFor(kWidth, 4));
  std::printf("  %-34s %10s %10s %10s %10s %7s\n", "effect", "mean ms", "worst ms", "wall mean",
              "wall worst", "frames");
  for (int e = 103; e <= 120; ++e) {
    if (!g_best[e]) continue;
    const Summary& s = *g_best[e];
    std::printf("  %-34d %10.3f %10.3f %10.3f %10.3f %7d\n", e, s.mean_cpu, s.worst_cpu,
                s.mean_wall, s.worst_wall, s.frames);
  }
  if (!g_ffmpeg) {
    std::printf("\nFFmpeg comparison skipped: no ffmpeg found (PATH or $FFMPEG).\n");
    return;
  }
  if (!g_best[115] || !g_ffmpeg_blend_ms || !g_ffmpeg_reference_ms) return;
  const double ours = g_best[115]->mean_cpu;
  const double xfade_total = *g_ffmpeg_blend_ms;
  const double xfade_only = std::max(0.0, *g_ffmpeg_blend_ms - *g_ffmpeg_reference_ms);
  std::printf("\nCrossfade vs FFmpeg xfade (fade, one thread), %d frames, ms per frame:\n",
              g_ffmpeg->frames);
  std::printf("  ours, blend + canvas copy            %8.3f\n", ours);
  std::printf("  ffmpeg, whole run                    %8.3f  (wall %.3f)\n", xfade_total,
              g_ffmpeg_blend_wall_ms.value_or(0));
  std::printf("  ffmpeg, reading and passing frames   %8.3f\n", *g_ffmpeg_reference_ms);
  std::printf("  ffmpeg, xfade alone (difference)     %8.3f\n", xfade_only);
  if (xfade_only > 0)
    std::printf("  ours / xfade alone                   %8.3f  (goal <= 0.25)\n",
                ours / xfade_only);
}

}  // namespace

int main(int argc, char** argv) {
  for (int e = 103; e <= 120; ++e) {
    benchmark::RegisterBenchmark(("BM_Effect/" + std::to_string(e)).c_str(), BM_Effect)
        ->Arg(e)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  FfmpegSetup setup;
  setup.ffmpeg = FindFfmpeg();
  // The same number of frames as our crossfade plays at this size and speed.
  setup.frames = 254;
  if (!setup.ffmpeg.empty()) {
    char dir_template[] = "/tmp/crossfade-bench-XXXXXX";
    if (const char* dir = mkdtemp(dir_template)) {
      setup.dir = dir;
      setup.old_raw = setup.dir + "/old.gbrap";
      setup.new_raw = setup.dir + "/new.gbrap";
      if (WriteGbrap(OldPicture(), setup.old_raw) && WriteGbrap(NewPicture(), setup.new_raw)) {
        g_ffmpeg = &setup;
        for (int blend : {1, 0}) {
          benchmark::RegisterBenchmark(blend ? "BM_FfmpegXfade/fade" : "BM_FfmpegXfade/reference",
                                       BM_FfmpegXfade)
              ->Arg(blend)
              ->UseManualTime()
              ->Iterations(3)
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
  if (!g_ffmpeg) std::fprintf(stderr, "ffmpeg not found: the FFmpeg comparison is skipped\n");

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintComparison();

  if (!setup.dir.empty()) {
    std::remove(setup.old_raw.c_str());
    std::remove(setup.new_raw.c_str());
    rmdir(setup.dir.c_str());
  }
  return 0;
}
