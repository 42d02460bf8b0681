#pragma once

// A Flash movie's frames from the run-time's own player: the Flash helper program in its
// capture mode, on Qt's offscreen platform (no display needed), whose page clock moves
// one output frame per request. The movie's sound is not captured.

#include <QProcess>
#include <memory>
#include <string>

#include "base/Result.h"
#include "gfx/Bitmap32.h"

namespace showexport {

// Main thread.
class FlashCapture {
 public:
  ~FlashCapture();

  // Starts the player in `player_dir` on `movie` at width x height and waits until the
  // movie is loaded. An error when it cannot play it.
  static base::Result<std::unique_ptr<FlashCapture>> Start(const std::string& player_dir,
                                                           const std::string& movie, int width,
                                                           int height, int fps);

  // The next frame (the first: the movie's first frame) into `frame`, width x height.
  // An error when the player failed.
  base::Status Next(gfx::Bitmap32* frame);

 private:
  FlashCapture() = default;
  // The helper's next text line, waiting up to timeout_ms; empty when none came.
  QByteArray ReadLine(int timeout_ms);

  QProcess process_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace showexport
