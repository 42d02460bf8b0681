/*
 * Moves a box, an eighth of the frame per side, along a rectangular spiral. The constructor sets
 * the start and leg limits, Move steps and turns at each limit, and Done tests the end.
 */
#include "trans/SpiralPath.h"

#include <algorithm>
#include <cmath>

namespace trans {

SpiralPath::SpiralPath(bool outward, int w, int h, int steps)
    : outward_(outward), frame_w_(w), frame_h_(h) {
  if (steps < 1) steps = 1;
  bw_ = static_cast<int>(std::ceil(w / 8.0));
  bh_ = static_cast<int>(std::ceil(h / 8.0));
  // Both directions take their speed from the height.
  v_ = static_cast<int>(std::ceil(h / (steps / 4.0)));
  dx_ = v_;
  dy_ = 0;
  if (outward_) {
    h_ = xmin_ = w / 2 - bw_;
    g_ = ymin_ = h / 2 - bh_;
    xmax_ = w / 2;
    ymax_ = h / 2;
  } else {
    h_ = g_ = 0;
    xmin_ = ymin_ = -1;
    xmax_ = w - bw_ + 1;
    ymax_ = h - bh_ + 1;
  }
}

gfx::Rect SpiralPath::Box() const {
  return gfx::Rect{std::max(0, h_), std::max(0, g_), std::min(frame_w_, h_ + bw_),
                   std::min(frame_h_, g_ + bh_)};
}

void SpiralPath::Move() {
  const int sign = outward_ ? 1 : -1;
  h_ += dx_;
  g_ += dy_;
  if (dx_ > 0 && h_ >= xmax_) {  // right end: turn down
    h_ = xmax_;
    // The sign moves the limit of the leg after next by one box: outward legs grow and inward legs
    // shrink.
    ymin_ -= sign * bh_;
    dy_ = dx_;
    dx_ = 0;
  } else if (dy_ > 0 && g_ >= ymax_) {  // bottom end: turn left
    g_ = ymax_;
    xmax_ += sign * bw_;
    dx_ = -dy_;
    dy_ = 0;
  } else if (dx_ < 0 && h_ <= xmin_) {  // left end: turn up
    h_ = xmin_;
    ymax_ += sign * bh_;
    dy_ = dx_;
    dx_ = 0;
  } else if (dy_ < 0 && g_ <= ymin_) {  // top end: turn right
    g_ = ymin_;
    xmin_ -= sign * bw_;
    dx_ = -dy_;
    dy_ = 0;
  }
}

bool SpiralPath::Done() const {
  if (outward_) return h_ <= 0 && g_ <= 0;
  // Inward ends once a pair of opposite limits has crossed.
  return xmax_ < xmin_ || ymax_ < ymin_;
}

}  // namespace trans
