/*
 * Decodes each source's sound once on a single worker thread. The constructor makes the temporary
 * paths on the main thread and starts the worker. The worker repeatedly picks the next pending
 * entry, preferred first. It extracts and decodes that entry within a byte allowance, deletes the
 * file, stores the result under the mutex and posts the settled callback back to the main thread.
 * The destructor sets stop_, which ends both the loop and any decoding under way, then joins.
 */
#include "sound/EnterSoundBank.h"

#include <algorithm>

#include "package/TempFiles.h"
#include "platform/TempFolder.h"
#include "sound/SoundDecoder.h"

namespace sound {

EnterSoundBank::EnterSoundBank(std::vector<Source> sources, Limits limits, SettledFn settled)
    : sources_(std::move(sources)),
      limits_(limits),
      settled_(std::move(settled)),
      entries_(sources_.size()) {
  // Names are made here: the temporary folder is looked up on the main thread only. Each
  // sound has a name of its own, apart from the file a sound played from its file uses.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string tag = std::string(package::kEnterSoundTag) + "-" + std::to_string(i);
    entries_[i].temp_file =
        package::TempFilePath(platform::GetTempFolder(), tag, sources_[i].extension);
  }
  // With no sources no thread starts; the destructor's joinable check covers that.
  if (!entries_.empty()) worker_ = std::thread([this] { Work(); });
}

EnterSoundBank::~EnterSoundBank() {
  // The join keeps the worker from touching members after they are destroyed.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

EnterSoundBank::State EnterSoundBank::StateOf(int index) const {
  std::lock_guard lock(mutex_);
  return entries_.at(static_cast<size_t>(index)).state;
}

std::shared_ptr<const PcmSound> EnterSoundBank::Sound(int index) const {
  std::lock_guard lock(mutex_);
  return entries_.at(static_cast<size_t>(index)).pcm;
}

void EnterSoundBank::Prefer(int index) {
  std::lock_guard lock(mutex_);
  preferred_ = index;
}

size_t EnterSoundBank::DecodedBytes() const {
  std::lock_guard lock(mutex_);
  return decoded_bytes_;
}

// The preferred index wins only while it is still pending; otherwise the lowest pending index is
// taken. Example: preferred 3 is already decoded and 0 and 2 are pending, so the result is 0.
int EnterSoundBank::NextLocked() const {
  if (preferred_ >= 0 && preferred_ < static_cast<int>(entries_.size()) &&
      entries_[static_cast<size_t>(preferred_)].state == State::kPending)
    return preferred_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].state == State::kPending) return static_cast<int>(i);
  }
  return -1;
}

void EnterSoundBank::Work() {
  for (;;) {
    int index;
    std::string file;
    size_t allowed;
    {
      std::lock_guard lock(mutex_);
      index = NextLocked();
      if (stop_ || index < 0) return;
      file = entries_[static_cast<size_t>(index)].temp_file;
      // The allowance is the smaller of the per-sound cap and what is left of the total. Example:
      // total 64 MiB with 60 MiB decoded and a 5 MiB cap gives 4 MiB.
      allowed = std::min(limits_.per_sound_bytes, limits_.total_bytes - decoded_bytes_);
    }
    // Starting at kFailed means any path that does not reach a decoded or too-long result is
    // recorded as a failure with its reason.
    State state = State::kFailed;
    std::string reason;
    DecodedSound decoded;
    if (file.empty()) {
      reason = "no private temporary folder";
    } else if (const base::Status extracted = sources_[static_cast<size_t>(index)].extract(file);
               !extracted.ok()) {
      reason = extracted.error();
    } else {
      decoded = DecodeSoundFile(file, allowed, &stop_);
      reason = decoded.error;
      if (decoded.status == DecodedSound::Status::kDecoded) state = State::kDecoded;
      if (decoded.status == DecodedSound::Status::kTooLong) state = State::kTooLong;
    }
    package::DeleteTempFile(file);
    {
      std::lock_guard lock(mutex_);
      Entry& entry = entries_[static_cast<size_t>(index)];
      entry.state = state;
      entry.pcm = decoded.pcm;
      if (decoded.pcm) decoded_bytes_ += decoded.pcm->Bytes();
    }
    // Queued to this object: dropped if the bank is gone by then.
    QMetaObject::invokeMethod(this, [this, index, state, reason] {
      if (settled_) settled_(index, state, reason);
    });
  }
}

}  // namespace sound
