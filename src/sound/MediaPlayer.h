#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <memory>

#include "sound/MediaControl.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace sound {

class VideoSurface;

// The media-player control over Qt Multimedia (GStreamer underneath, which picks the
// decoder by the file's contents: WAV, MP3, MIDI through the soundfont synthesiser,
// WMA/ASF, OGG, and video). The Qt player is created on the first Open and kept until
// the control goes, so that a sound started later costs no pipeline set-up beyond its own.
// Main thread only.
class MediaPlayer : public QObject, public MediaControl {
  Q_OBJECT

 public:
  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  void SetFileName(const QString& path) override { file_name_ = path; }
  QString FileName() const override { return file_name_; }
  bool Open() override;
  void Play() override;
  void Close() override;
  void Release() override;
  void Rewind() override;
  void SetVolume(float volume) override;
  QString ErrorString() const override { return error_; }
  void SetNotify(NotifyHandler handler) override { notify_ = std::move(handler); }
  void SetDisplay(QWidget* display) override;
  void SetDisplayRect(const QRect& rect) override;
  QSize VideoSize() override;
  QSize DeclaredVideoSize() override;
  int64_t FramesShown() const override { return frames_shown_; }
  int64_t Position() const override;

  // Sets up the Qt player now rather than on the first Open, so that the first sound
  // starts as quickly as the later ones.
  void Preload() { EnsurePlayer(); }

  // Where decoded video frames go while a display is set (null otherwise).
  QVideoSink* VideoSink() const;

 private:
  void EnsurePlayer();
  // The open video's size from its first decoded frame; empty when none comes.
  QSize FirstFrameSize();
  void MediaStatusChanged();
  void Failed(const QString& text);
  // Reports the end of the current Play from the event loop; dropped when the control was
  // closed or reopened in between.
  void PostNotify(NotifyCode code);

  // Declared before the player, which sends to it, so that it goes after the player.
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QMediaPlayer> player_;
  QAudioOutput* audio_ = nullptr;  // owned by player_
  QPointer<QWidget> display_;
  QPointer<VideoSurface> surface_;  // in display_, showing sink_'s frames
  QRect display_rect_;
  QString file_name_;
  QString error_;
  NotifyHandler notify_;
  float volume_ = 1.0f;
  int64_t frames_shown_ = 0;  // valid frames the display's sink got since Open
  uint64_t generation_ = 0;   // bumped by Close and Open: stale notifications are dropped
  bool open_ = false;
  bool awaiting_end_ = false;  // a Play whose end has not been reported yet
  bool load_failed_ = false;   // the open media reported an error: Play fails at once
  bool played_since_open_ = false;
};

}  // namespace sound
