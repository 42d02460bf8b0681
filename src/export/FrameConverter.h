#pragma once

// Our composed frames (BGRx) in the encoder's input format, converted by GStreamer's own
// video converter with the settings its videoconvert element uses, so every pixel is what
// that element would give; the rows are banded over two threads. Converted frames land in
// buffers of a pool: a frame costs no fresh allocation (and no page faults to clear it).

#include <gst/video/video.h>

#include <memory>
#include <string>

#include "base/Result.h"
#include "gfx/Bitmap32.h"

namespace showexport {

// One thread at a time (the composer's).
class FrameConverter {
 public:
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // An error when the format cannot be made from BGRx.
  static base::Result<std::unique_ptr<FrameConverter>> Create(GstVideoFormat format, int width,
                                                              int height, int fps);

  // The caps of the converted frames, for the element that takes them (a new reference).
  GstCaps* OutputCaps() const;
  // Bytes of one converted frame.
  size_t FrameBytes() const { return GST_VIDEO_INFO_SIZE(&out_info_); }

  // A buffer of the caller's holding `frame` (width x height) converted; no timestamps.
  // Null when the pool gives no buffer.
  GstBuffer* Convert(const gfx::Bitmap32& frame);

 private:
  FrameConverter() = default;

  GstVideoInfo in_info_;
  GstVideoInfo out_info_;
  GstVideoConverter* converter_ = nullptr;  // null: the formats are the same, a copy does
  GstBufferPool* pool_ = nullptr;
};

}  // namespace showexport
