#include "export/DecodingPlayer.h"

#include <QFile>

namespace showexport {
namespace {

// Ends delivered within one mix call before the rest is left silent: a playlist of sounds
// that end at once (all empty) would otherwise loop for ever.
constexpr int kMaxEndsPerMix = 8;

}  // namespace

bool DecodingPlayer::Open() {
  Close();
  base::Result<std::unique_ptr<AudioDecoder>> opened =
      AudioDecoder::Open(QFile::encodeName(file_).toStdString());
  if (!opened.ok()) {
    error_ = QString::fromStdString(opened.error());
    return false;
  }
  decoder_ = std::move(opened.value());
  error_.clear();
  return true;
}

void DecodingPlayer::Close() {
  decoder_.reset();
  playing_ = false;
  position_ = 0;
}

void DecodingPlayer::Rewind() {
  const bool was_open = decoder_ != nullptr;
  Close();
  if (was_open) Open();
}

void DecodingPlayer::MixInto(float* out, int frames) {
  int done = 0;
  for (int ends = 0; done < frames && playing_ && decoder_ && ends < kMaxEndsPerMix; ++ends) {
    const int got =
        decoder_->MixInto(out + static_cast<size_t>(done) * kAudioChannels, frames - done, volume_);
    done += got;
    position_ += got;
    if (!decoder_->Ended()) break;
    // A sound that decodes to nothing failed, whatever its decoder says.
    const bool failed = decoder_->Failed() || position_ == 0;
    if (failed) {
      error_ = decoder_->Failed() ? QString::fromStdString(decoder_->Error())
                                  : QStringLiteral("the sound holds no samples");
    }
    playing_ = false;
    // The handler may close this player and open the next file: the decoder goes first.
    decoder_.reset();
    if (notify_) notify_(failed ? sound::NotifyCode::kFailure : sound::NotifyCode::kSuccessful);
  }
}

}  // namespace showexport
