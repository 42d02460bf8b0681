#include "sound/MediaPlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include "base/FreedMemory.h"
#include "sound/MediaProbe.h"
#include "sound/VideoSurface.h"

namespace sound {
namespace {

constexpr int kLoadWaitMs = 5000;

bool IsLoadSettled(QMediaPlayer::MediaStatus status) {
  switch (status) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
      return false;
    default:
      return true;
  }
}

}  // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer() {
  Close();
  if (surface_) delete surface_.data();
}

void MediaPlayer::EnsurePlayer() {
  if (player_) return;
  player_ = std::make_unique<QMediaPlayer>();
  audio_ = new QAudioOutput(player_.get());
  audio_->setVolume(volume_);
  player_->setAudioOutput(audio_);
  if (surface_) player_->setVideoOutput(sink_.get());
  connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this] { MediaStatusChanged(); });
  connect(player_.get(), &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error, const QString& text) { Failed(text); });
}

bool MediaPlayer::Open() {
  Close();
  error_.clear();
  const QFileInfo info(file_name_);
  if (file_name_.isEmpty() || !info.isFile() || !info.isReadable()) {
    error_ = QStringLiteral("Cannot open \"%1\": no such readable file.").arg(file_name_);
    return false;
  }
  EnsurePlayer();
  ++generation_;
  load_failed_ = false;
  played_since_open_ = false;
  frames_shown_ = 0;
  if (surface_) surface_->Accept();
  player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  open_ = true;
  return true;
}

void MediaPlayer::Play() {
  if (!open_) {
    if (error_.isEmpty()) error_ = QStringLiteral("No media is open.");
    awaiting_end_ = true;
    PostNotify(NotifyCode::kFailure);
    return;
  }
  awaiting_end_ = true;
  if (load_failed_ || player_->mediaStatus() == QMediaPlayer::InvalidMedia) {
    Failed(player_->errorString());
    return;
  }
  if (!played_since_open_ && surface_) surface_->TraceNextPaint();
  played_since_open_ = true;
  player_->play();
}

void MediaPlayer::Close() {
  ++generation_;
  awaiting_end_ = false;
  if (surface_) surface_->Clear();
  if (!open_) return;
  open_ = false;
  if (load_failed_) {
    // Unloading a pipeline that failed waits a second for a state change that never comes;
    // a fresh player is quicker.
    load_failed_ = false;
    audio_ = nullptr;
    player_.reset();
    return;
  }
  player_->stop();
  player_->setSource(QUrl());
}

void MediaPlayer::Release() {
  Close();
  // A Qt player kept from clip to clip keeps memory of every clip it played. The display
  // and its sink stay for the next clip.
  if (player_) player_->setVideoOutput(nullptr);
  audio_ = nullptr;
  player_.reset();
  // Each clip's decoding threads allocate in heaps of their own; what they freed would stay
  // with the process from clip to clip unless handed back.
  base::ReturnFreedMemory();
}

void MediaPlayer::Rewind() {
  if (!open_) return;
  // Stopping first leaves the end-of-media state, so that the next end is reported again;
  // a seek stops playing anyway.
  player_->stop();
  player_->setPosition(0);
}

void MediaPlayer::SetVolume(float volume) {
  volume_ = volume;
  if (audio_) audio_->setVolume(volume);
}

void MediaPlayer::SetDisplay(QWidget* display) {
  if (display == display_) return;
  if (surface_) {
    if (player_) player_->setVideoOutput(nullptr);
    delete surface_.data();
  }
  display_ = display;
  if (!display) return;
  if (!sink_) {
    sink_ = std::make_unique<QVideoSink>();
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
      if (f.isValid()) ++frames_shown_;
    });
  }
  // Our own widget rather than Qt's video widget, whose drawing goes through OpenGL.
  surface_ = new VideoSurface(sink_.get(), display);
  surface_->setGeometry(display_rect_.isValid() ? display_rect_ : display->rect());
  if (player_) player_->setVideoOutput(sink_.get());
}

void MediaPlayer::SetDisplayRect(const QRect& rect) {
  display_rect_ = rect;
  if (surface_) surface_->setGeometry(rect);
}

QVideoSink* MediaPlayer::VideoSink() const { return surface_ ? sink_.get() : nullptr; }

QSize MediaPlayer::VideoSize() {
  if (!open_) return {};
  if (!IsLoadSettled(player_->mediaStatus())) {
    // Loading runs through the event loop; input waits meanwhile, so nothing the user does
    // can act on a half-opened control.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A close meanwhile (the run ending) ends the wait too, however it unloads the media.
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, &loop, [this, &loop](auto status) {
      if (!open_ || IsLoadSettled(status)) loop.quit();
    });
    connect(player_.get(), &QObject::destroyed, &loop, &QEventLoop::quit);
    timeout.start(kLoadWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!open_ || !player_->hasVideo()) return {};
  const QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  return size.isEmpty() ? FirstFrameSize() : size;
}

QSize MediaPlayer::DeclaredVideoSize() { return ProbeVideoSize(file_name_); }

int64_t MediaPlayer::Position() const { return open_ && player_ ? player_->position() : 0; }

QSize MediaPlayer::FirstFrameSize() {
  // Some containers (MPEG program streams) tell the picture's size only with a decoded
  // frame: the first one is decoded silently, then the media is set again (a seek back
  // shows no picture in them). Qt's player sends frames only to an output it had when the
  // media was set, so without a display a sink of our own stands in meanwhile.
  std::unique_ptr<QVideoSink> own_sink;
  QVideoSink* sink = VideoSink();
  const QUrl source = player_->source();
  if (!sink) {
    own_sink = std::make_unique<QVideoSink>();
    sink = own_sink.get();
    player_->setVideoOutput(sink);
    player_->setSource(QUrl());
    player_->setSource(source);
  }
  QSize size;
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    size = frame.size();
    loop.quit();
  });
  timeout.start(kLoadWaitMs);
  audio_->setMuted(true);
  player_->play();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!player_) return size;  // closed meanwhile
  audio_->setMuted(false);
  player_->stop();
  if (own_sink) player_->setVideoOutput(surface_ ? sink_.get() : nullptr);
  if (open_) {
    player_->setSource(QUrl());
    player_->setSource(source);
  }
  frames_shown_ = 0;  // the silent frame was no progress of the clip
  return size;
}

void MediaPlayer::MediaStatusChanged() {
  if (!open_) return;
  const QMediaPlayer::MediaStatus status = player_->mediaStatus();
  if (status == QMediaPlayer::EndOfMedia && awaiting_end_) {
    awaiting_end_ = false;
    PostNotify(NotifyCode::kSuccessful);
  } else if (status == QMediaPlayer::InvalidMedia) {
    Failed(player_->errorString());
  }
}

void MediaPlayer::Failed(const QString& text) {
  if (open_) load_failed_ = true;
  if (!text.isEmpty()) error_ = text;
  if (error_.isEmpty()) error_ = QStringLiteral("The media cannot be played.");
  if (!awaiting_end_) return;
  awaiting_end_ = false;
  PostNotify(NotifyCode::kFailure);
}

void MediaPlayer::PostNotify(NotifyCode code) {
  const uint64_t generation = generation_;
  awaiting_end_ = false;
  QTimer::singleShot(0, this, [this, generation, code] {
    if (generation == generation_ && notify_) notify_(code);
  });
}

}  // namespace sound
