/*
 * Plays decoded PCM sounds through one Qt audio sink. The sink is owned by a Feeder object that
 * lives on its own thread, and SoundOutput's main-thread methods only queue calls to it, so the
 * sink is only touched on that thread. Open creates the feeder, moves it to the thread and queues
 * Start. Play and Stop do nothing before Open. The feeder tops up the sink on a timer with the
 * sound, then buffer-sized silence, and stops itself when both run out.
 */
#include "sound/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace sound {
namespace {

// The bytes for kBufferMs, rounded down to a multiple of four. Multiplying before dividing by 1000
// keeps the truncation to a single step.
constexpr qint64 kBufferBytes =
    qint64{PcmSound::kBytesPerSecond} * SoundOutput::kBufferMs / 1000 / 4 * 4;
// Often enough that the buffer never runs dry while a sound is being written.
constexpr int kFeedIntervalMs = SoundOutput::kBufferMs / 4;

QAudioFormat OutputFormat() {
  QAudioFormat format;
  format.setSampleRate(PcmSound::kRate);
  format.setChannelCount(PcmSound::kChannels);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

}  // namespace

// Writes the current sound into the sink as space frees up. Audio thread.
class SoundOutput::Feeder : public QObject {
 public:
  // The timer is a child of the feeder, so moveToThread carries it to the audio thread along with
  // the feeder.
  explicit Feeder(std::function<void(const std::string&)> on_error)
      : on_error_(std::move(on_error)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kFeedIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Feed(); });
  }

  // Runs on the audio thread, queued by Open. A failed start leaves io_ null, and that turns every
  // later Play into a no-op.
  void Start(const QAudioDevice& device) {
    sink_ = new QAudioSink(device, OutputFormat(), this);
    sink_->setBufferSize(kBufferBytes);
    io_ = sink_->start();
    if (!io_ || sink_->error() == QAudio::OpenError) {
      io_ = nullptr;
      Fail("the sound output did not open");
    }
  }

  void Play(std::shared_ptr<const PcmSound> sound) {
    if (!io_) return;
    sound_ = std::move(sound);
    offset_ = 0;
    // Silence after the sound: the stream starts playing only once its buffer is full, and
    // a sound shorter than that would otherwise wait in it.
    padding_ = kBufferBytes;
    Feed();
    timer_.start();
  }

  void Stop() {
    sound_.reset();
    padding_ = 0;
    timer_.stop();
  }

 private:
  // Fills the free space with sound bytes first, then padding. A short or failed write ends the
  // round until the next tick. Example: 3000 bytes free with 1000 sound bytes left writes those
  // 1000, then 2000 bytes of silence.
  void Feed() {
    qint64 free = sink_ ? sink_->bytesFree() : 0;
    while (free > 0 && sound_) {
      const auto* bytes = reinterpret_cast<const char*>(sound_->samples.data());
      const qint64 total = static_cast<qint64>(sound_->Bytes());
      qint64 written = 0;
      if (offset_ < total) {
        written = io_->write(bytes + offset_, std::min(free, total - offset_));
        if (written > 0) offset_ += written;
      } else if (padding_ > 0) {
        const QByteArray silence(static_cast<int>(std::min(free, padding_)), '\0');
        written = io_->write(silence);
        if (written > 0) padding_ -= written;
      } else {
        Stop();
        return;
      }
      if (written <= 0) return;
      free -= written;
    }
  }

  void Fail(const std::string& text) {
    // Queued on the application object so the callback runs on the main thread. The callback and
    // the text are captured by value.
    if (on_error_) QMetaObject::invokeMethod(qApp, [cb = on_error_, text] { cb(text); });
  }

  std::function<void(const std::string&)> on_error_;
  QAudioSink* sink_ = nullptr;
  QIODevice* io_ = nullptr;
  QTimer timer_{this};
  std::shared_ptr<const PcmSound> sound_;
  qint64 offset_ = 0;
  qint64 padding_ = 0;
};

SoundOutput::SoundOutput() { thread_.setObjectName(QStringLiteral("sound output")); }

SoundOutput::~SoundOutput() {
  if (!feeder_) return;
  // The sink goes with its feeder, on the thread it was made on.
  QMetaObject::invokeMethod(
      feeder_, [this] { delete feeder_; }, Qt::BlockingQueuedConnection);
  // Comes only after the feeder is deleted, because the blocking call needs the thread's event
  // loop still running.
  thread_.quit();
  thread_.wait();
}

// Returns Ok as soon as the feeder exists. A sink that then fails to open is reported through
// on_error. A second Open keeps the first callback.
base::Status SoundOutput::Open(std::function<void(const std::string&)> on_error) {
  if (feeder_) return base::Status::Ok();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull())
    return base::Status::Error("no sound output device (is a sound server running?)");
  feeder_ = new Feeder(std::move(on_error));
  feeder_->moveToThread(&thread_);
  thread_.start(QThread::HighPriority);
  QMetaObject::invokeMethod(feeder_, [f = feeder_, device] { f->Start(device); });
  return base::Status::Ok();
}

void SoundOutput::Play(std::shared_ptr<const PcmSound> sound) {
  if (!feeder_) return;
  QMetaObject::invokeMethod(
      feeder_, [f = feeder_, s = std::move(sound)]() mutable { f->Play(std::move(s)); });
}

void SoundOutput::Stop() {
  if (feeder_) QMetaObject::invokeMethod(feeder_, [f = feeder_] { f->Stop(); });
}

}  // namespace sound
