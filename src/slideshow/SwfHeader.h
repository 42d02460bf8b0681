#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace slideshow {

struct SwfFrameSize {
  int width = 0;  // pixels (the file's twips divided by 20, truncated)
  int height = 0;
};

// The frame size of a Flash movie from its header. A compressed movie ("CWS") has its
// header inflated first. nullopt for a missing or short file or one that is no
// uncompressed or zlib-compressed movie.
std::optional<SwfFrameSize> ReadSwfFrameSize(const std::string& path);

// Whether the movie's header is whole: the frame rectangle, the frame rate and the frame
// count are all there. A player cannot start a movie without them (a file cut after its
// rectangle still has a frame size).
bool SwfHeaderComplete(const std::string& path);

// What the root timeline of a movie does, as far as the file tells without running it.
struct SwfTimeline {
  int frame_count = 0;
  double frame_rate = 0;  // frames per second
  // The frame (from 0) on which the root timeline stops for good: the first frame whose
  // actions stop it, with no jump before. -1 when it never stops (the movie loops) or
  // when scripts decide (jumps, ActionScript 3), which only running it could tell.
  int stop_frame = -1;
  // The stage colour (0xRRGGBB) the movie sets before its first frame shows, if it does.
  std::optional<uint32_t> background;

  // Milliseconds from the first frame until the movie has stopped; nullopt when it never
  // stops by itself.
  std::optional<int> PlayLengthMs() const;
};

// Reads the whole movie (inflating a compressed one); nullopt as for ReadSwfFrameSize or
// when its tags are damaged.
std::optional<SwfTimeline> ReadSwfTimeline(const std::string& path);

}  // namespace slideshow
