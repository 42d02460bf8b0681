#pragma once

// Plays one effect synchronously on a recording canvas and hands back what it drew,
// frame by frame, for the geometry tests of every effect family.

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/RecordingCanvas.h"
#include "trans/Engine.h"
#include "trans/Random.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

namespace effect_harness {

// Which of the worker's bitmaps a copy came from.
enum class Source { kNew, kOld, kScratch, kOther };

struct Copy {
  gfx::Rect dst;
  gfx::Rect src;
  Source source = Source::kOther;
  bool operator==(const Copy&) const = default;
};

struct Options {
  const gfx::Bitmap32* from = nullptr;  // the canvas's picture before; default OldPicture
  const gfx::Bitmap32* to = nullptr;    // the new frame; default NewPicture
  int abort_at_frame = -1;              // sets TransitionAbort when this frame (0-based) begins
  bool skip_instead = false;            // ... or TransitionSkip
  bool no_final_copy = false;
  int delay = 0;
  unsigned seed = 1;  // for the random generator, so random effects replay
  // Plays on this engine (its workers pass their frames on to the next), or on a fresh one.
  trans::Engine* engine = nullptr;
};

// A synchronizer that runs every call at once, for the harness's engines.
inline trans::DirectSynchronizer& DirectSync() {
  static trans::DirectSynchronizer sync;
  return sync;
}

struct EffectRun {
  int effect = 0;  // as played (a random pick replaces numbers outside 0..120)
  std::vector<std::vector<Copy>> frames;  // copies of each frame, in order
  std::optional<Copy> final_copy;         // the full-frame copy after the effect
  std::vector<Copy> after_effect;         // any other copy after the effect returned
  gfx::Bitmap32 image;                    // the canvas at the end
  gfx::Bitmap32 image_before_final;       // the canvas when the effect had returned
  gfx::Bitmap32 from, to;

  int FrameCount() const { return static_cast<int>(frames.size()); }
  size_t CopyCount() const {
    size_t n = 0;
    for (const auto& f : frames) n += f.size();
    return n;
  }
};

// Every pixel tells where it came from: x in the low 12 bits, y in the next 12, and the
// alpha byte tells the picture (0xFF new, 0x7F old).
inline gfx::Pixel PositionPixel(int x, int y, uint8_t tag) {
  return (gfx::Pixel(tag) << 24) | (gfx::Pixel(y & 0xFFF) << 12) | gfx::Pixel(x & 0xFFF);
}
inline constexpr uint8_t kNewTag = 0xFF;
inline constexpr uint8_t kOldTag = 0x7F;

inline gfx::Bitmap32 PositionPicture(int w, int h, uint8_t tag) {
  gfx::Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, PositionPixel(x, y, tag));
  return b;
}

inline EffectRun RunEffect(int effect, int width, int height, int steps, Options opt = {}) {
  EffectRun run;
  run.from = opt.from ? *opt.from : PositionPicture(width, height, kOldTag);
  run.to = opt.to ? *opt.to : PositionPicture(width, height, kNewTag);

  trans::RandSeed(opt.seed);
  std::optional<trans::Engine> own_engine;
  trans::Engine& engine = opt.engine ? *opt.engine : own_engine.emplace(DirectSync());
  engine.PrepareDirectRun(steps);
  engine.SetTransitionNoFinalCopy(opt.no_final_copy);

  gfx::RecordingCanvas canvas(run.from);
  trans::TTransThread worker(engine, effect, canvas, run.to, opt.delay);

  std::vector<size_t> frame_starts;
  size_t effect_end = 0;
  worker.FrameHook = [&](trans::TTransThread::Event e) {
    if (e == trans::TTransThread::Event::kFrameBegin) {
      if (static_cast<int>(frame_starts.size()) == opt.abort_at_frame)
        opt.skip_instead ? engine.SetTransitionSkip(true) : engine.SetTransitionAbort(true);
      frame_starts.push_back(canvas.Copies().size());
    } else {
      effect_end = canvas.Copies().size();
      run.image_before_final = canvas.Image();
    }
  };
  worker.Execute();
  run.effect = worker.Effect;

  auto source_of = [&](const gfx::Bitmap32* p) {
    if (p == &worker.NewFrame) return Source::kNew;
    if (p == &worker.OldFrame) return Source::kOld;
    if (p == &worker.Scratch) return Source::kScratch;
    return Source::kOther;
  };
  const auto& all = canvas.Copies();
  for (size_t f = 0; f < frame_starts.size(); ++f) {
    const size_t end = f + 1 < frame_starts.size() ? frame_starts[f + 1] : effect_end;
    std::vector<Copy> frame;
    for (size_t i = frame_starts[f]; i < end; ++i)
      frame.push_back({all[i].dst, all[i].src, source_of(all[i].source)});
    run.frames.push_back(std::move(frame));
  }
  // Copies before the first frame (none expected) count towards the first frame.
  if (frame_starts.empty() && effect_end > 0) run.frames.emplace_back();
  if (!run.frames.empty() && (frame_starts.empty() || frame_starts[0] > 0)) {
    const size_t first = frame_starts.empty() ? effect_end : frame_starts[0];
    std::vector<Copy> early;
    for (size_t i = 0; i < first; ++i)
      early.push_back({all[i].dst, all[i].src, source_of(all[i].source)});
    run.frames[0].insert(run.frames[0].begin(), early.begin(), early.end());
  }
  std::vector<Copy> tail;
  for (size_t i = effect_end; i < all.size(); ++i)
    tail.push_back({all[i].dst, all[i].src, source_of(all[i].source)});
  const gfx::Rect whole{0, 0, width, height};
  if (!tail.empty() && tail.back() == Copy{whole, whole, Source::kNew}) {
    run.final_copy = tail.back();
    tail.pop_back();
  }
  run.after_effect = std::move(tail);
  run.image = canvas.Image();
  return run;
}

// The alpha byte at (x, y): which picture the pixel came from.
inline uint8_t AlphaOf(const gfx::Bitmap32& b, int x, int y) {
  return gfx::AlphaOf(b.GetPixel(x, y));
}

// Counts pixels where a and b differ (sizes must match).
inline long DifferingPixels(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  long n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
  return n;
}

}  // namespace effect_harness

namespace effect_harness {

// A test name from a case's description: letters and digits, words joined by '_'.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c))
      name += static_cast<char>(c);
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace effect_harness
