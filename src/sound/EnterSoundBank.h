#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Result.h"
#include "sound/PcmSound.h"

namespace sound {

// A show's enter sounds decoded once, in the background from the start of the run, and kept
// in memory so that a slide's sound starts at once. Memory is bounded: a sound longer than
// the per-sound limit, or one that no longer fits the total, is not kept (its owner plays it
// from its file instead). Methods: main thread; decoding runs on a worker of its own.
class EnterSoundBank : public QObject {
 public:
  // Writes the sound's file to `dest`; an error when that failed. Called on the worker.
  using ExtractFn = std::function<base::Status(const std::string& dest)>;
  struct Source {
    std::string extension;  // the sound's own (".wav"), for the decoder's choice
    std::string label;      // names it in messages
    ExtractFn extract;
  };
  struct Limits {
    size_t per_sound_bytes = 30 * PcmSound::kBytesPerSecond;
    size_t total_bytes = 64u << 20;
  };
  enum class State { kPending, kDecoded, kTooLong, kFailed };
  // A sound's state left kPending; main thread.
  using SettledFn = std::function<void(int index, State state, const std::string& reason)>;

  EnterSoundBank(std::vector<Source> sources, Limits limits, SettledFn settled);
  // Stops the decoding under way; the rest are left.
  ~EnterSoundBank() override;

  int Count() const { return static_cast<int>(sources_.size()); }
  const Source& SourceOf(int index) const { return sources_.at(static_cast<size_t>(index)); }
  State StateOf(int index) const;
  // Null unless kDecoded.
  std::shared_ptr<const PcmSound> Sound(int index) const;
  // Decodes `index` next, if it is still waiting.
  void Prefer(int index);
  size_t DecodedBytes() const;

 private:
  struct Entry {
    State state = State::kPending;
    std::shared_ptr<const PcmSound> pcm;
    std::string temp_file;
  };
  void Work();
  // The next sound to decode, or -1. Under mutex_.
  int NextLocked() const;

  const std::vector<Source> sources_;
  const Limits limits_;
  SettledFn settled_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  int preferred_ = -1;
  size_t decoded_bytes_ = 0;
  std::atomic<bool> stop_ = false;  // also ends a decoding under way
  std::thread worker_;
};

}  // namespace sound
