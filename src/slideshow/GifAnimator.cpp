#include "slideshow/GifAnimator.h"

#include <QFile>

namespace slideshow {

int EffectiveGifDelay(int file_delay_ms) {
  return file_delay_ms < kMinimumGifDelayMs ? kShortGifDelayFallbackMs : file_delay_ms;
}

bool GifAnimator::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadData(file.readAll());
}

bool GifAnimator::LoadData(const QByteArray& data) {
  reader_.reset();
  data_ = data;
  frame_count_ = 0;
  looping_ = false;
  if (!Restart()) return false;
  frame_count_ = reader_->Reader().imageCount();
  // Qt: -1 repeat forever, 0 no loop extension, n extra repeats. Any loop extension
  // makes the animation wrap.
  looping_ = reader_->Reader().loopCount() != 0;
  if (frame_count_ <= 0) {
    // Some files do not say; count them by decoding once.
    int n = 0;
    while (reader_->Read().ok()) ++n;
    frame_count_ = n;
    if (!Restart()) return false;
  }
  return frame_count_ > 0;
}

bool GifAnimator::Restart() {
  reader_ = std::make_unique<gfx::WholePictureReader>(&data_, "gif");
  current_index_ = -1;
  current_ = QImage();
  return reader_->Reader().canRead();
}

QImage GifAnimator::Frame(int index) {
  if (index < 0 || index >= frame_count_ || !reader_) return QImage();
  if (index == current_index_) return current_;
  if (index < current_index_ && !Restart()) return QImage();
  while (current_index_ < index) {
    // A frame the file ends inside is not shown: what its missing rows would hold is not
    // in the file.
    base::Result<QImage> next = reader_->Read();
    if (!next.ok()) return QImage();
    current_ = std::move(next.value());
    ++current_index_;
    delay_ms_ = EffectiveGifDelay(reader_->Reader().nextImageDelay());
  }
  if (current_.format() != QImage::Format_ARGB32) {
    current_ = current_.convertToFormat(QImage::Format_ARGB32);
  }
  return current_;
}

}  // namespace slideshow
