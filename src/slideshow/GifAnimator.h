#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

#include "gfx/WholePictureReader.h"

namespace slideshow {

// The shortest frame delay a GIF gets. Files that ask for 0 or 10 ms are shown at 100 ms,
// as web browsers show them, so a bad file cannot keep the main thread busy.
constexpr int kMinimumGifDelayMs = 20;
constexpr int kShortGifDelayFallbackMs = 100;

// The frames of a GIF file as the screen shows them: Qt's GIF reader composes each frame
// over the previous ones with the disposal rules applied. Frames are decoded in order;
// asking for an earlier frame starts decoding again from the top. The file's bytes are
// kept in memory, so the file itself may be deleted after Load. Main thread.
class GifAnimator {
 public:
  // False when the file cannot be read or holds no frame.
  [[nodiscard]] bool Load(const QString& path);
  // For tests and callers that already hold the bytes.
  [[nodiscard]] bool LoadData(const QByteArray& data);

  int FrameCount() const { return frame_count_; }
  // The file asks to be repeated (a loop extension of any count).
  bool Looping() const { return looping_; }

  // Composed frame `index` (ARGB32, transparent pixels with alpha 0); a null image when it
  // cannot be decoded or the file ends inside it.
  QImage Frame(int index);
  // How long frame `index` stays, in milliseconds; valid after Frame(index).
  int Delay() const { return delay_ms_; }

 private:
  bool Restart();

  QByteArray data_;
  std::unique_ptr<gfx::WholePictureReader> reader_;
  QImage current_;
  int current_index_ = -1;
  int frame_count_ = 0;
  bool looping_ = false;
  int delay_ms_ = 0;
};

// The delay a frame is shown for, from the delay its file gives.
int EffectiveGifDelay(int file_delay_ms);

}  // namespace slideshow
