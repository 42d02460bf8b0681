#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Result.h"
#include "sound/MediaControl.h"

class QWidget;

namespace slideshow {

// A clip opened ahead of its slide: its player (with the display set, loading or loaded,
// not playing) and its file in the run's temporary folder.
struct PreparedClip {
  std::unique_ptr<sound::MediaControl> player;
  std::string file;
  QSize declared;  // the size the file's headers declare; empty when they declare none
};

// The video clip of the slide after the current one, extracted and opened while the
// current slide is on screen, so that its picture follows the slide change at once instead
// of after the player's load. It is only a head start: the clip is taken for the slide it
// was prepared for and for no other, and whatever goes wrong here is left for the slide
// itself to find and report, as it would without the head start. Main thread.
class ComingClip {
 public:
  struct Environment {
    QWidget* panel = nullptr;  // where the clip will play
    QSize screen;              // the primary screen: clips of giant frames are not opened
    // Writes slide item `index`'s file to `file`.
    std::function<base::Status(int index, const std::string& file)> extract;
    std::function<std::unique_ptr<sound::MediaControl>()> make_player;
  };

  explicit ComingClip(Environment env);
  ~ComingClip();
  ComingClip(const ComingClip&) = delete;
  ComingClip& operator=(const ComingClip&) = delete;

  // Opens slide item `index`'s clip (`extension` as its file name's) unless it is open
  // already; a clip prepared for another item goes.
  void Prepare(int index, const std::string& extension);
  // The clip prepared for item `index`, now the caller's; none when it was prepared for
  // another item (which goes) or not at all.
  std::optional<PreparedClip> Take(int index);
  // Lets go of the prepared clip: its player closes and releases all it holds and its file
  // is deleted. The order of slides changed, or the run ends.
  void Drop();

  // The item whose clip is prepared; -1 when none is.
  int PreparedItem() const { return clip_ ? index_ : -1; }

 private:
  Environment env_;
  std::optional<PreparedClip> clip_;
  int index_ = -1;
  int files_made_ = 0;  // each clip gets a name of its own: the clip playing keeps its file
};

}  // namespace slideshow
