#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>

class QWebEngineView;
class QWebEngineProfile;

namespace flashhost {

class LocalOnlyInterceptor;

// What the helper is asked to play and how.
struct HostOptions {
  QString player_dir;  // holds flashhost.html and ruffle/
  QString movie;       // the movie file; none: get ready and wait for one
  bool menu = false;   // show the player's context menu (the window then takes the mouse)
  int width = 640;
  int height = 480;
  int capture_fps = 0;  // > 0: frames are captured on request instead of shown (see below)
};

// Plays movies in a borderless web view and talks to the run-time through its standard
// streams. Out, one line each: "window ID" once the view's X11 window exists, "ready" when
// started without a movie and the player is compiled, "loading" when a "load" command is
// taken (lines before it were about the previous movie), "shown" when the first frame is on
// screen, "stopped" when the movie's timeline has stopped for good, "error TEXT" when it
// cannot play. In: "load PATH" (another movie instead of the current one), "unload",
// "play", "stop", "quit". End of input quits too.
// Capture mode (capture_fps > 0, with a movie): the page's clock runs only on request.
// Out: "loaded" once the movie is in the player, then for each "frame" command in, one
// line "frame BYTES" followed by BYTES bytes: the stage, width x height RGBA pixels, one
// frame interval after the previous one.
class FlashHost : public QObject {
  Q_OBJECT

 public:
  explicit FlashHost(HostOptions options);
  ~FlashHost() override;
  bool Start();

 private:
  void Say(const QString& line);
  void OnPageMessage(const QString& message);
  void OnCommand();
  void RunScript(const QString& script);
  void StartMovie();
  void Load(const QString& movie);
  void Unload();
  void CaptureFrame();

  HostOptions options_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<QWebEngineView> view_;
  LocalOnlyInterceptor* interceptor_ = nullptr;
  QSocketNotifier stdin_notifier_;
  QTimer end_timer_;
  QByteArray pending_input_;
  bool shown_ = false;
  bool page_ready_ = false;
};

}  // namespace flashhost
