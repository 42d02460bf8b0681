#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"
#include "slideshow/GifAnimator.h"

class QTimer;

namespace slideshow {

// Plays an animated GIF slide on the display: each frame drawn over the slide's base
// (backdrop, logo, caption) in the rectangle the first frame was placed in, for the
// frame's own delay, wrapping when the file loops and stopping on the last frame when it
// does not. Main thread.
class GifAnimation {
 public:
  // Where the frames go: the base they are drawn over (kept by the caller and alive while
  // the animation runs), the place of the picture, the colour keyed-out pixels take, and
  // how a finished frame reaches the screen.
  struct Target {
    const gfx::Bitmap32* gif_base = nullptr;
    gfx::Rect item_rect;
    gfx::Pixel back_color = 0;
    std::function<void(const gfx::Bitmap32&)> show;
  };

  explicit GifAnimation(QObject* timer_parent);
  ~GifAnimation();

  // StopGif, then decodes the file; false when it is no readable GIF.
  bool LoadGif(const QString& file);
  void SetTarget(Target target) { target_ = std::move(target); }
  // Starts the frames if the GIF has more than one; called once the slide is on screen.
  void AnimateGif();
  // Stops the frames and lets the GIF go.
  void StopGif();
  // One frame: draws it and arms the timer for the next.
  void GifTimerTimer();

  bool Loaded() const { return animator_.has_value(); }
  int GifFrame() const { return gif_frame_; }
  QTimer* GifTimer() const { return timer_; }

 private:
  QTimer* timer_;
  std::optional<GifAnimator> animator_;
  Target target_;
  int gif_frame_ = 0;
};

}  // namespace slideshow
