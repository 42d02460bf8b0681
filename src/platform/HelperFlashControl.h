#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>

#include "platform/FlashControl.h"

class QWindow;

namespace platform {

// A FlashControl whose movie plays in the Flash helper program. Its window is embedded in
// the parent widget by X11 window id once the helper reports it. Main thread.
class HelperFlashControl : public QObject, public FlashControl {
  Q_OBJECT

 public:
  HelperFlashControl(QString player_dir, QWidget* parent);
  ~HelperFlashControl() override;

  void SetMovie(const QString& path) override;
  QString Movie() const override { return movie_; }
  void Play() override;
  void Stop() override;
  bool IsPlaying() const override;
  void SetMenu(bool enabled) override { menu_ = enabled; }
  void Prepare() override;
  void Release() override;
  void SetShownHandler(std::function<void()> on_shown) override { on_shown_ = std::move(on_shown); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartHelper(bool with_movie);
  void EndHelper();
  void OnOutput();
  void Embed(quintptr window_id);
  void Send(const QByteArray& command);

  QString player_dir_;
  QPointer<QWidget> parent_;
  QProcess* process_ = nullptr;
  QWidget* container_ = nullptr;
  QString movie_;
  std::function<void()> on_shown_;
  bool menu_ = false;
  bool stopped_ = false;  // by Stop, by the movie's end or by a failure
  bool shown_ = false;
  bool movie_sent_ = false;   // the helper has been told to play movie_
  int loads_unanswered_ = 0;  // until the helper answers, its lines are about an older movie
};

}  // namespace platform
