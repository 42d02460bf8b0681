#include "slideshow/SlidePreparer.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <atomic>
#include <cstdint>
#include <memory>

#include "package/TempFiles.h"
#include "platform/Trace.h"
#include "slideshow/Placement.h"

namespace slideshow {
namespace {

// Files of a slide composed ahead: never the names the slide on screen may still use.
constexpr const char* kPreparedPrefix = "Next";

struct ThreadUsage {
  int64_t cpu_us = 0;  // user and system time
  int64_t faults = 0;  // minor page faults
};

// The calling thread's own usage (Linux); zeros where that is not available.
ThreadUsage ThreadUsageNow() {
  ThreadUsage out;
#ifdef RUSAGE_THREAD
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) {
    out.cpu_us = (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1000000 +
                 usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    out.faults = usage.ru_minflt;
  }
#endif
  return out;
}

// Only modes 0, 1, 2 and 4 place a picture without drawing a random number.
bool PlacedWithoutRandom(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 4; }

}  // namespace

SlidePreparer::SlidePreparer() = default;

SlidePreparer::~SlidePreparer() { Stop(); }

void SlidePreparer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_.reset();
    working_.reset();
    ++generation_;
  }
  wake_.notify_all();
  done_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (ready_) Discard(*ready_);
  ready_.reset();
}

SlidePreparer::Key SlidePreparer::KeyFor(const SlideSources& sources, int index, int width,
                                         int height) {
  Key key;
  key.index = index;
  key.width = width;
  key.height = height;
  key.size_mode = sources.global_size_mode;
  key.backdrop = sources.backdrop ? sources.backdrop->cacheKey() : 0;
  key.package = sources.package;
  return key;
}

void SlidePreparer::Prepare(const SlideSources& sources, int index, int width, int height,
                            Hooks hooks) {
  Drop();
  if (!sources.package || index < 0 || index >= static_cast<int>(sources.package->items.size()))
    return;
  const package::SlideItemRecord& item = sources.package->items[index];
  const ItemKind kind = KindOfExtension(item.FileExt);
  const int mode = item.SizeMode == -1 ? sources.global_size_mode : item.SizeMode;
  // Clips and movies start their players on the main thread; a random place would take
  // its number from the generator out of turn.
  if (kind == ItemKind::kFlash || kind == ItemKind::kVideo || !PlacedWithoutRandom(mode)) return;

  Job job;
  job.key = KeyFor(sources, index, width, height);
  job.sources = sources;
  if (sources.backdrop) job.backdrop = *sources.backdrop;  // shared until the caller paints
  if (sources.logo) job.logo = *sources.logo;
  job.sources.temp_prefix = kPreparedPrefix;
  job.hooks = std::move(hooks);
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    job.generation = generation_;
    pending_ = std::move(job);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

std::optional<PreparedSlide> SlidePreparer::Take(const SlideSources& sources, int index, int width,
                                                 int height) {
  const Key key = KeyFor(sources, index, width, height);
  std::unique_lock lock(mutex_);
  const bool queued = pending_ && pending_->key == key;
  if (queued || (working_ && *working_ == key)) {
    // Composing it here would take as long as waiting for the worker, which has begun.
    done_.wait(lock, [&] { return !pending_ && !working_; });
  }
  const uint64_t generation = generation_;
  std::optional<Result> result = std::move(ready_);
  ready_.reset();
  // A request is answered once: whatever else is under way was made for another one.
  ++generation_;
  pending_.reset();
  working_.reset();
  lock.unlock();
  if (!result) return std::nullopt;
  if (result->generation != generation || !(result->key == key) || !result->usable) {
    Discard(*result);
    return std::nullopt;
  }
  return std::move(result->prepared);
}

void SlidePreparer::Drop() {
  std::optional<Result> dropped;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    pending_.reset();
    working_.reset();
    dropped = std::move(ready_);
    ready_.reset();
  }
  done_.notify_all();
  if (dropped) Discard(*dropped);
}

bool SlidePreparer::Holds() const {
  std::lock_guard lock(mutex_);
  return pending_ || working_ || ready_;
}

void SlidePreparer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || pending_; });
    if (stop_) return;
    Job job = std::move(*pending_);
    pending_.reset();
    working_ = job.key;
    lock.unlock();
    if (job.hooks.before) job.hooks.before();
    Result result = Compose(job);
    lock.lock();
    if (result.generation == generation_ && !stop_) {
      working_.reset();
      if (ready_) Discard(*ready_);
      ready_ = std::move(result);
    } else {
      // Dropped meanwhile: its file goes, and a newer job may be waiting.
      Discard(result);
    }
    done_.notify_all();
    if (job.hooks.after) {
      lock.unlock();
      job.hooks.after();
      lock.lock();
    }
  }
}

SlidePreparer::Result SlidePreparer::Compose(Job& job) {
  Result result;
  result.key = job.key;
  result.generation = job.generation;
  job.sources.backdrop = job.backdrop.isNull() ? nullptr : &job.backdrop;
  job.sources.logo = job.logo ? &*job.logo : nullptr;
  // The program's generator belongs to the main thread's order of draws: a composition
  // that needs a number is not used, and the slide is composed again at its change.
  auto drew_random = std::make_shared<std::atomic<bool>>(false);
  job.sources.random = [drew_random](int) {
    drew_random->store(true);
    return 0;
  };
  QElapsedTimer clock;
  clock.start();
  const ThreadUsage usage_before = ThreadUsageNow();
  result.prepared.slide = result.prepared.composer.Compose(job.sources, job.key.index, false,
                                                           job.key.width, job.key.height);
  // Held for the current slide's whole time: only the frame is worth its memory.
  result.prepared.composer.ReleasePicture();
  // The background cost of a slide, for measurements.
  platform::Trace(
      QStringLiteral("slide %1 composed ahead in %2 ms").arg(job.key.index).arg(clock.elapsed()));
  // What it cost this thread whatever else the machine was doing: processor time, and
  // the fresh pages it touched (each a fault, costly on virtual machines).
  const ThreadUsage usage = ThreadUsageNow();
  platform::Trace(QStringLiteral("slide %1 composition: %2 ms of processor time, %3 page faults")
                      .arg(job.key.index)
                      .arg((usage.cpu_us - usage_before.cpu_us) / 1000)
                      .arg(usage.faults - usage_before.faults));
  result.usable =
      !drew_random->load() && result.prepared.slide.status == ComposedSlide::Status::kPicture;
  return result;
}

void SlidePreparer::Discard(Result& result) {
  if (!result.prepared.slide.temp_file.empty()) {
    package::DeleteTempFile(result.prepared.slide.temp_file);
    result.prepared.slide.temp_file.clear();
  }
}

}  // namespace slideshow
