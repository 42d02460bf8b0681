#pragma once

#include <QElapsedTimer>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Result.h"
#include "slideshow/ComingClip.h"
#include "sound/MediaControl.h"

class QTimer;
class QWidget;

namespace slideshow {

// A video clip as the current slide: played inside the display panel by the main window's
// media player, or by the player of a clip prepared ahead, sized and placed by the slide's
// sizing mode. The end of the clip moves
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
    // A playing clip that has shown no frame this long after Play, or that has stopped
    // moving (no new frame and no new position) for this long, has failed.
    int first_frame_ms = 5000;
    int stall_ms = 5000;
    // Called once a clip has shown its first frame (seen by the watch, within its
    // interval): the time to do work that must not delay that frame.
    std::function<void()> picture_shown;
  };

  VideoSlide(Environment env, sound::MediaControl& player);
  ~VideoSlide();

  // Plays `clip` (the slide's temporary file, which this slide deletes after the clip) in
  // sizing mode `mode`, silent when `mute`. An error with the reason when the clip cannot
  // be played, or when its frames are far larger than the screen can show (it is refused
  // before a frame is decoded): nothing stays shown and the file is the caller's.
  [[nodiscard]] base::Status StartVideoSlide(int mode, const std::string& clip, bool mute);
  // The same for a clip opened ahead: its player plays it, and its file is this slide's
  // whatever happens (deleted after the clip, or at once when it cannot play).
  [[nodiscard]] base::Status StartVideoSlide(int mode, PreparedClip clip, bool mute);
  // The player's end notification. A clip that fails while it plays ends like one that
  // has run out, so that a damaged file cannot hold the show.
  void MPlayNotify(sound::NotifyCode code);
  // The watch over a playing clip: one that shows no picture or has stopped moving has
  // failed (a line on standard error) and ends like one that failed in the player.
  void WatchTimerTimer();
  // Ends a clip before its end (the next slide was asked for, or the run ends): the player
  // closes without a notification, the panel hides and the clip's file goes.
  void CloseVideo();

  bool VideoPlaying() const { return playing_; }
  // The playing clip has shown a frame.
  bool PictureShown() const { return playing_ && picture_shown_; }
  // The panel's place, once a clip has started.
  const QRect& PanelRect() const { return panel_rect_; }

 private:
  // Ends what the player was doing, without a notification.
  void StopPlayer();
  // Takes the clip's player as the one that plays from now on; null: the main window's.
  void UsePlayer(std::unique_ptr<sound::MediaControl> player);
  // From an open clip on: its size, the panel, the sound, Play and the watch. An error
  // when the clip shows no picture; the player is released and the panel hidden.
  base::Status PlayOpenClip(int mode, const QSize& declared, bool mute);
  // Closes the player, hides the panel and deletes the clip's file.
  void Finish();
  // The end of the clip however it came: the next slide, or the clip again in a one-slide
  // show.
  void End(sound::NotifyCode code);
  void StartWatch();
  // Places and shows the panel for a picture of `size` in sizing mode `mode`.
  void PlacePanel(int mode, const QSize& size);

  Environment env_;
  sound::MediaControl& main_player_;
  // A prepared clip's player, kept until the next clip starts (released when its clip
  // ends): its end notification may still be running when the clip ends.
  std::unique_ptr<sound::MediaControl> clip_player_;
  sound::MediaControl* player_;  // the one playing: main_player_ or clip_player_
  std::unique_ptr<QTimer> watch_;
  QElapsedTimer since_play_;      // from the Play that started the clip
  QElapsedTimer since_progress_;  // from the last new frame or position
  int64_t last_frames_ = 0;
  int64_t last_position_ = 0;
  QRect panel_rect_;
  bool playing_ = false;
  bool picture_shown_ = false;
};

}  // namespace slideshow
