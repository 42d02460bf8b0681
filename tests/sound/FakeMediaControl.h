#pragma once

#include <QFileInfo>
#include <string>
#include <vector>

#include "sound/MediaControl.h"

namespace soundtest {

// A player that keeps a log of what it was asked to do; the test ends a play by calling
// End, the way the real player's event loop would.
class FakeMediaControl : public sound::MediaControl {
 public:
  void SetFileName(const QString& path) override { file_ = path; }
  QString FileName() const override { return file_; }
  bool Open() override {
    const bool ok = QFileInfo::exists(file_);
    open_ = ok;
    log.push_back((ok ? "open " : "open-failed ") + file_.toStdString());
    return ok;
  }
  void Play() override {
    log.push_back("play " + file_.toStdString());
    played.push_back(file_.toStdString());
    playing_ = open_;
  }
  void Close() override {
    log.push_back("close");
    open_ = playing_ = false;
  }
  void Release() override {
    log.push_back("release");
    open_ = playing_ = false;
  }
  void Rewind() override { log.push_back("rewind"); }
  void SetVolume(float v) override { volume = v; }
  QString ErrorString() const override { return {}; }
  void SetNotify(NotifyHandler handler) override { notify_ = std::move(handler); }
  void SetDisplay(QWidget* d) override { display = d; }
  void SetDisplayRect(const QRect& r) override { display_rect = r; }
  QSize VideoSize() override { return open_ ? video_size : QSize(); }
  QSize DeclaredVideoSize() override {
    log.push_back("probe " + file_.toStdString());
    return declared_size;
  }
  int64_t FramesShown() const override { return frames; }
  int64_t Position() const override { return position; }

  bool Playing() const { return playing_; }
  bool HasNotify() const { return static_cast<bool>(notify_); }
  // The end of the current play as the player reports it.
  void End(sound::NotifyCode code = sound::NotifyCode::kSuccessful) {
    playing_ = false;
    if (notify_) notify_(code);
  }

  std::vector<std::string> log;
  std::vector<std::string> played;  // file names in play order
  QSize video_size;                 // what an open file reports as its picture's size
  QSize declared_size;              // what a file's headers say before it is opened
  int64_t frames = 0;               // progress of the open media, as the test moves it
  int64_t position = 0;
  float volume = 1.0f;
  QWidget* display = nullptr;
  QRect display_rect;

 private:
  QString file_;
  NotifyHandler notify_;
  bool open_ = false;
  bool playing_ = false;
};

}  // namespace soundtest
