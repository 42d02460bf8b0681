/*
 * Routes each slide's enter sound by its bank state. Decoded sounds go to the already open output
 * stream, and too-long ones to the file-playing EnterSound. A pending one is remembered in
 * waiting_ and started when the bank's settled callback arrives. If the output cannot open, no
 * bank is made, and LoadEnterSound only silences and returns.
 */
#include "sound/EnterSoundPlayer.h"

#include <QString>

#include "platform/SkipReport.h"
#include "platform/Trace.h"

namespace sound {

EnterSoundPlayer::EnterSoundPlayer(MediaControl& file_player,
                                   std::vector<EnterSoundBank::Source> sources,
                                   EnterSoundBank::Limits limits)
    : sources_(sources), from_file_(file_player) {
  // Without an output (no sound server) there is nothing to hear them through: the
  // media player would only try every device in turn for each sound, slowly and loudly.
  if (const base::Status opened = output_.Open([](const std::string& text) {
        platform::ReportSkipped("enter sounds", "not played", text);
      });
      !opened.ok()) {
    platform::ReportSkipped("enter sounds", "not played", opened.error());
    return;
  }
  bank_ = std::make_unique<EnterSoundBank>(
      std::move(sources), limits,
      [this](int index, EnterSoundBank::State state, const std::string& reason) {
        Settled(index, state, reason);
      });
}

EnterSoundPlayer::~EnterSoundPlayer() { Stop(); }

void EnterSoundPlayer::LoadEnterSound(int index) {
  if (index < 0 || index >= static_cast<int>(sources_.size())) return;
  // Cleared first so that a sound requested earlier and still decoding is not started later over
  // this one.
  waiting_ = -1;
  output_.Stop();
  from_file_.Stop();
  if (!bank_) return;
  switch (bank_->StateOf(index)) {
    case EnterSoundBank::State::kDecoded:
      output_.Play(bank_->Sound(index));
      break;
    case EnterSoundBank::State::kPending:
      waiting_ = index;
      // Settled calls LoadEnterSound again for this index once the worker is done with it.
      bank_->Prefer(index);
      break;
    case EnterSoundBank::State::kTooLong:
      PlayFromFile(index);
      break;
    case EnterSoundBank::State::kFailed:
      break;
  }
}

void EnterSoundPlayer::Stop() {
  waiting_ = -1;
  output_.Stop();
  from_file_.Stop();
}

void EnterSoundPlayer::Settled(int index, EnterSoundBank::State state, const std::string& reason) {
  const std::string& label = sources_[static_cast<size_t>(index)].label;
  if (state == EnterSoundBank::State::kDecoded) {
    platform::Trace(QStringLiteral("enter sound %1 decoded").arg(index));
  } else if (state == EnterSoundBank::State::kFailed) {
    platform::ReportSkipped(label, "not played", reason);
  } else if (state == EnterSoundBank::State::kTooLong) {
    platform::ReportSkipped(label, "played from its file", reason);
  }
  // Only the latest request restarts; that call clears waiting_, so it plays once, or not at all
  // when it failed.
  if (index == waiting_) LoadEnterSound(index);
}

void EnterSoundPlayer::PlayFromFile(int index) {
  const EnterSoundBank::Source& source = sources_[static_cast<size_t>(index)];
  from_file_.LoadEnterSound(
      source.extension,
      [&source](const std::string& dest) {
        const base::Status extracted = source.extract(dest);
        if (!extracted.ok()) platform::ReportSkipped(source.label, "not played", extracted.error());
        return extracted.ok();
      },
      source.label);
}

}  // namespace sound
