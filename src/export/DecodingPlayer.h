#pragma once

// A media control whose "playing" is decoding into the export's sound mix. The show's own
// music playlist and enter-sound logic drive it exactly as they drive the screen's player;
// the mix pulls the samples and reports each end as the player would.

#include <memory>
#include <optional>

#include "export/AudioDecoder.h"
#include "sound/MediaControl.h"

namespace showexport {

// Main thread.
class DecodingPlayer : public sound::MediaControl {
 public:
  void SetFileName(const QString& path) override { file_ = path; }
  QString FileName() const override { return file_; }
  bool Open() override;
  void Play() override { playing_ = decoder_ != nullptr; }
  void Close() override;
  void Release() override { Close(); }
  void Rewind() override;
  void SetVolume(float volume) override { volume_ = volume; }
  QString ErrorString() const override { return error_; }
  void SetNotify(NotifyHandler handler) override { notify_ = std::move(handler); }
  void SetDisplay(QWidget*) override {}
  void SetDisplayRect(const QRect&) override {}
  QSize VideoSize() override { return {}; }
  QSize DeclaredVideoSize() override { return {}; }
  int64_t FramesShown() const override { return 0; }
  int64_t Position() const override { return position_ * 1000 / kAudioRate; }

  // Mixes the next `frames` of what plays into `out` (stereo, interleaved). A sound that
  // ends on the way is reported through the notify handler after its last sample, and what
  // that starts (the next melody) fills the rest.
  void MixInto(float* out, int frames);

 private:
  QString file_;
  QString error_;
  std::unique_ptr<AudioDecoder> decoder_;
  NotifyHandler notify_;
  bool playing_ = false;
  float volume_ = 1.0f;
  int64_t position_ = 0;  // samples since Open
};

}  // namespace showexport
