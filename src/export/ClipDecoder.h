#pragma once

// The pictures of a video clip, decoded in order at their own size with their times; its
// sound goes through a DecodingPlayer of its own.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/Result.h"
#include "gfx/Bitmap32.h"

namespace showexport {

// Main thread; GStreamer decodes ahead on its own threads.
class ClipDecoder {
 public:
  ~ClipDecoder();
  // An error when the file has no picture that can be decoded.
  static base::Result<std::unique_ptr<ClipDecoder>> Open(const std::string& file);

  struct Frame {
    gfx::Bitmap32 picture;  // opaque
    int64_t start_ms = 0;   // from the clip's start
    int64_t end_ms = 0;
  };
  // The next picture; false at the end of the clip (or when it fails: see Error()).
  bool Next(Frame* frame);
  const std::string& Error() const { return error_; }

 private:
  ClipDecoder() = default;

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
  std::string error_;
};

}  // namespace showexport
