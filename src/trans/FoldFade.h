#pragma once

#include <cstdint>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"
#include "trans/Fold.h"

namespace trans {

// The soft band that runs just ahead of a hard reveal band: a copy of the new picture
// under the band whose alpha ramps from opaque at the hard edge to clear at the far side.
// It moves and is placed as the hard band is (TFold). Runs on the worker.
class TFoldFade : public TFold {
 public:
  // Kind: 1 opaque at the left, fading right; 2 the mirror; 3 opaque at the top,
  // fading down; 4 the mirror.
  void Init(int x, int y, int size_x, int size_y, int steps, double step_x, double step_y,
            const gfx::Bitmap32& bitmap, int kind);

  // Takes the band's visible part, refreshes Band from the new frame, then moves.
  // False once the steps are used up; past its last step it changes nothing.
  bool Step();

  // Where Band's top-left pixel lies on the frame for the last visible step, placed by
  // the band's opaque side. A band that pokes out of the frame keeps its ramp in place
  // here rather than sliding it to the clamped edge.
  gfx::Point BandOrigin() const { return band_origin_; }

  gfx::Bitmap32 Band;
  int Kind = 1;

 private:
  // Alpha of each column (kinds 1, 2) or row (kinds 3, 4), shifted into the alpha byte.
  std::vector<uint32_t> ramp_;
  gfx::Point band_origin_;
};

// The opacity ramp across n pixels, opaque first (kinds 1 and 3):
// Ceil((n - 1 - i) * 255 / (n - 1)). A one-pixel band has nothing to ramp over and stays
// opaque. Kinds 2 and 4 use it reversed.
std::vector<uint8_t> FadeRamp(int n);

}  // namespace trans
