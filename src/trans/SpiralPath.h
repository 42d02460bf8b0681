#pragma once

#include "gfx/Rect.h"

namespace trans {

// The box of a spiral sweep and its rectangular path: right, down, left, up, each leg
// one box longer (from the centre outward) or shorter (from the edge inward).
class SpiralPath {
 public:
  // outward: "Sweep From Inside Out"; otherwise "Sweep From Outside In".
  SpiralPath(bool outward, int w, int h, int steps);

  // The box at the current position, clipped to the frame.
  gfx::Rect Box() const;
  // One frame's move, with the turn at the end of a leg.
  void Move();
  // True once the position after a move ends the sweep.
  bool Done() const;

  int X() const { return h_; }
  int Y() const { return g_; }
  int BoxWidth() const { return bw_; }
  int BoxHeight() const { return bh_; }
  int Speed() const { return v_; }

 private:
  bool outward_;
  int frame_w_, frame_h_;
  int bw_ = 0, bh_ = 0, v_ = 0;
  int h_ = 0, g_ = 0;  // position
  int dx_ = 0, dy_ = 0;
  int xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
};

}  // namespace trans
