#pragma once

#include <functional>
#include <string>

#include "package/format/Records.h"

namespace slideshow {

// The transition a slide arrives with: an effect number (0: none, the frame is copied at
// once) and the step count of its speed.
struct SlideEffect {
  int effect = 0;
  int steps = 0;
};

// The item's own effect selection and speed when it has them (ItemEffectSpeed not -1),
// else the global ones; the effect is drawn from the selection (RandomEffect) and the
// steps follow the speed and the window's width (trans::TransitionStepsFor). random(n)
// returns 0..n-1.
SlideEffect ChooseSlideEffect(const package::SlideItemRecord& item, const std::string& global_list,
                              int global_speed, int window_width,
                              const std::function<int(int)>& random);

}  // namespace slideshow
