#pragma once

#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Canvas.h"
#include "gfx/Rect.h"

namespace gfx {

// A canvas in memory that also remembers every copy it received, in order, so tests and
// tools can check an effect's geometry step by step and look at the picture it built.
class RecordingCanvas : public Canvas {
 public:
  struct Copy {
    Rect dst;
    Rect src;
    const Bitmap32* source = nullptr;  // not owned; may be gone by the time it is read
    bool operator==(const Copy&) const = default;
  };

  RecordingCanvas(int width, int height) : image_(width, height) {}
  explicit RecordingCanvas(const Bitmap32& start) : image_(start) {}

  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }

  // Block copy (stretched when sizes differ, nearest pixel as a window's stretched block
  // copy does), clipped to the canvas.
  void CopyRect(const Rect& dst_rect, const Bitmap32& src, const Rect& src_rect) override;
  void ReadRect(const Rect& r, Bitmap32& dst) const override;

  const Bitmap32& Image() const { return image_; }
  Bitmap32& Image() { return image_; }
  const std::vector<Copy>& Copies() const { return copies_; }
  void ClearCopies() { copies_.clear(); }

 private:
  Bitmap32 image_;
  std::vector<Copy> copies_;
};

}  // namespace gfx
