#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "sound/PcmSound.h"

namespace sound {

struct DecodedSound {
  enum class Status {
    kDecoded,
    kTooLong,  // more than the bytes allowed: nothing is kept
    kFailed,   // not a sound GStreamer can decode; `error` says why
  };
  Status status = Status::kFailed;
  std::shared_ptr<const PcmSound> pcm;  // set when decoded
  std::string error;
};

// Decodes a sound file whole through GStreamer (the decoder is chosen by the contents) into
// the output's format. Decoding stops as soon as the result would pass `max_bytes`, so a
// long file never takes more memory than that. Blocks until done, or until `cancel` is set
// (then kFailed); any thread.
DecodedSound DecodeSoundFile(const std::string& path, size_t max_bytes,
                             const std::atomic<bool>* cancel = nullptr);

}  // namespace sound
