#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

// A Flash movie player shown in a panel. Movie, play, stop and the playing state are what
// the slideshow uses; the menu switch says whether a right click opens the player's menu.
class FlashControl {
 public:
  virtual ~FlashControl() = default;
  virtual void SetMovie(const QString& path) = 0;
  virtual QString Movie() const = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // True from Play until the movie has stopped for good, was stopped, or cannot play.
  virtual bool IsPlaying() const = 0;
  virtual void SetMenu(bool enabled) = 0;
  // Gets the player going before a movie is due, so that the coming movie shows soon.
  virtual void Prepare() = 0;
  // Lets the player go (its memory with it) without waiting for it; the next Play or
  // Prepare starts it again.
  virtual void Release() = 0;
  // Called each time a movie's first frame is on screen.
  virtual void SetShownHandler(std::function<void()> on_shown) = 0;
};

// The folder of the Flash player (our helper program, its page and the player's files):
// $SLIDESAVER_FLASHPLAYER_DIR when set (only there), else the first complete one of
// FlashPlayerCandidates for the running program. Empty when no complete player is found.
QString FlashPlayerDir();

// Where a program in `program_dir` looks for the player, in order: "flashplayer" beside it
// (the build tree's layout), the installed folder relative to it (PREFIX/bin ->
// PREFIX/libexec/slidesaver), then the installed folder and the build's folder as recorded
// when it was built, which a saver copied anywhere else still finds. Empty entries
// (nothing recorded) are left out.
QStringList FlashPlayerCandidates(const QString& program_dir, const QString& from_program_dir,
                                  const QString& install_dir, const QString& build_dir);

// Whether `dir` holds the helper (executable), its page and the player's script.
bool IsCompleteFlashPlayer(const QString& dir);

// A control that plays through the helper program, filling `parent`; none when the player
// is not installed. The helper starts only at the first Prepare or Play, and plays all the
// movies that follow until the control is released or goes.
std::unique_ptr<FlashControl> CreateFlashControl(QWidget* parent);

}  // namespace platform
