/*
 * Picks the transition a slide arrives with, taking the effect list and speed from the item when
 * it has its own and from the show otherwise.
 */
#include "slideshow/SlideEffect.h"

#include "slideshow/RandomEffect.h"
#include "trans/Engine.h"

namespace slideshow {

SlideEffect ChooseSlideEffect(const package::SlideItemRecord& item, const std::string& global_list,
                              int global_speed, int window_width,
                              const std::function<int(int)>& random) {
  // An ItemEffectSpeed of -1 means the item has no effects of its own, so both the list and the
  // speed come from the global values.
  const bool own = item.ItemEffectSpeed != -1;
  const std::string& list = own ? item.ItemEffects : global_list;
  const int speed = own ? item.ItemEffectSpeed : global_speed;
  return {RandomEffect(list, random), trans::TransitionStepsFor(window_width, speed)};
}

}  // namespace slideshow
