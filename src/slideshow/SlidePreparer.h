#pragma once

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "gfx/Bitmap32.h"
#include "slideshow/SlideComposer.h"

namespace slideshow {

// A picture slide composed ahead, and the composer state its Compose left.
struct PreparedSlide {
  SlideComposer composer;
  ComposedSlide slide;
};

// Composes the coming picture slide on a worker thread while the current one shows, so
// that the slide change costs only its transition. A prepared slide is handed out only
// when it is exactly what composing it at the change would give: the same item, window
// size, sizing mode and backdrop, and a composition that drew no random number (those
// would come out of the program's generator in another order). Anything else is dropped
// and the caller composes the slide as usual.
class SlidePreparer {
 public:
  SlidePreparer();
  ~SlidePreparer();
  SlidePreparer(const SlidePreparer&) = delete;
  SlidePreparer& operator=(const SlidePreparer&) = delete;

  // Work run on the worker around one composition: before it begins, and after its slide
  // can be taken (so it never delays a Take). Neither runs for a job dropped before it began.
  struct Hooks {
    std::function<void()> before;
    std::function<void()> after;
  };

  // Main thread. Starts composing item `index` for a width x height frame from `sources`
  // (the backdrop and logo are copied: the caller may change its own afterwards). Whatever
  // was prepared before is dropped. Media items and sizing modes placed at random are
  // left to the caller.
  void Prepare(const SlideSources& sources, int index, int width, int height, Hooks hooks = {});

  // Main thread. The slide prepared for exactly this request, waiting for the worker if it
  // is still composing it; nullopt otherwise. Nothing stays prepared after it. The
  // prepared slide's temporary file is then the caller's.
  std::optional<PreparedSlide> Take(const SlideSources& sources, int index, int width, int height);

  // Main thread. Forgets what is prepared or being prepared (the order or the settings
  // changed); a composition under way finishes on the worker and is thrown away there.
  void Drop();

  // Main thread. Drops what is prepared and waits for the worker to end: the package and
  // sources it reads may go after this. Nothing is prepared afterwards.
  void Stop();

  // Main thread. True while a slide is prepared or being prepared.
  bool Holds() const;

 private:
  struct Key {
    int index = -1;
    int width = 0;
    int height = 0;
    int32_t size_mode = 0;
    qint64 backdrop = 0;  // QImage::cacheKey(): changes with every change of the pixels
    const package::PackageFile* package = nullptr;
    bool operator==(const Key&) const = default;
  };
  struct Job {
    Key key;
    uint64_t generation = 0;
    SlideSources sources;
    QImage backdrop;
    std::optional<gfx::Bitmap32> logo;
    Hooks hooks;
  };
  struct Result {
    Key key;
    uint64_t generation = 0;
    bool usable = false;  // a picture slide that drew no random number
    PreparedSlide prepared;
  };

  static Key KeyFor(const SlideSources& sources, int index, int width, int height);
  // Worker thread: composes jobs until told to stop.
  void Run();
  // Worker thread, without the lock.
  static Result Compose(Job& job);
  // Deletes a result's temporary file: nobody will use it. Any thread.
  static void Discard(Result& result);

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a job or the stop
  std::condition_variable done_;  // the main thread: a composition finished
  std::optional<Job> pending_;
  std::optional<Key> working_;  // the key being composed, of the current generation
  std::optional<Result> ready_;
  uint64_t generation_ = 0;  // bumped by every Prepare and Drop
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace slideshow
