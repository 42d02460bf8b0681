#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "sound/MediaControl.h"

class QWidget;

namespace slideshow {

// A video clip as the current slide: played by the main window's media player inside the
// display panel, sized and placed by the slide's sizing mode. The end of the clip moves
// the show on at once (a single-clip show plays it again). The slide's backdrop and logo
// around the panel are the caller's. Main thread.
class VideoSlide {
 public:
  struct Environment {
    QWidget* panel = nullptr;              // the display panel the clip plays in
    std::function<void()> next_slide_now;  // the slide timer at 1 ms
    std::function<int(int)> random;
    QSize screen;                        // the primary screen
    std::function<bool()> single_slide;  // the package holds exactly one slide
  };

  VideoSlide(Environment env, sound::MediaControl& player);

  // Plays `clip` (the slide's temporary file, which this slide deletes after the clip) in
  // sizing mode `mode`, silent when `mute`. False with a reason when the clip cannot be
  // played: nothing stays shown and the file is the caller's.
  bool StartVideoSlide(int mode, const std::string& clip, bool mute, std::string* error);
  // The player's end notification. A clip that fails while it plays ends like one that
  // has run out, so that a damaged file cannot hold the show.
  void MPlayNotify(sound::NotifyCode code);
  // Ends a clip before its end (the next slide was asked for, or the run ends): the player
  // closes without a notification, the panel hides and the clip's file goes.
  void CloseVideo();

  bool VideoPlaying() const { return playing_; }
  // The panel's place, once a clip has started.
  const QRect& PanelRect() const { return panel_rect_; }

 private:
  // Closes the player, hides the panel and deletes the clip's file.
  void Finish();

  Environment env_;
  sound::MediaControl& player_;
  QRect panel_rect_;
  bool playing_ = false;
};

}  // namespace slideshow
