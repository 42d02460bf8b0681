/*
 * Builds the export's slide list by driving the slideshow's sequencer for count times loops picks,
 * then sums the planned length from that list. PlanShow keeps one copy of the show's effect list,
 * which the sequencer can clear for good through ChooseNextCounter. Each pick reads NextItem
 * before advancing, so the slide used is the one chosen by the previous advance. PlannedLengthMs
 * counts kStepMs per step only for slides with a nonzero effect, and adds every interval.
 */
#include "export/ShowPlan.h"

#include "slideshow/ItemKind.h"
#include "slideshow/RandomEffect.h"
#include "slideshow/SlideInterval.h"
#include "slideshow/SlideSequencer.h"
#include "trans/Engine.h"
#include "trans/Random.h"

namespace showexport {

std::vector<PlannedSlide> PlanShow(const package::PackageData& data,
                                   const package::SaverSettings& settings,
                                   const PlanOptions& options) {
  std::vector<PlannedSlide> plan;
  const int count = static_cast<int>(data.items.size());
  // An empty slide table or zero loops gives an empty plan, which PlannedLengthMs turns into 0 ms.
  if (count <= 0 || options.loops <= 0) return plan;
  const auto random = [](int n) { return trans::Random(n); };
  slideshow::SlideSequencer sequencer(count, settings.DisplayOrder, data.trailer.IntroItem, random);
  // Cleared for good when the sequencer says so, as the running show does.
  std::string effect_list = settings.EffectList;
  // Once the counter reports true, every later slide that uses the show's list draws from an empty
  // one.
  const auto choose_next = [&] {
    if (sequencer.ChooseNextCounter()) effect_list.clear();
  };
  // With an intro item, the first pick is slide 0 and the sequencer is not advanced. Otherwise one
  // advance chooses the first NextItem.
  if (data.trailer.IntroItem) {
    sequencer.NextItem = 0;
  } else {
    choose_next();
  }
  // For example, 4 slides and 2 loops make 8 picks. A skipped pick still counts, so the plan can
  // hold fewer entries than picks.
  const int64_t total = static_cast<int64_t>(count) * options.loops;
  for (int64_t n = 0; n < total; ++n) {
    const int index = sequencer.NextItem;
    choose_next();
    // The sequencer is advanced before this check, so an out-of-range index costs a pick but does
    // not stall the order.
    if (index < 0 || index >= count) continue;
    const package::SlideItemRecord& item = data.items[index];
    if (options.skip_movies &&
        slideshow::KindOfExtension(item.FileExt) == slideshow::ItemKind::kFlash)
      continue;
    std::string list = effect_list;
    int speed = settings.EffectSpeed;
    // A speed of -1 means the slide takes the show's list and speed. Any other value makes it use
    // its own list and speed together.
    if (item.ItemEffectSpeed != -1) {
      list = item.ItemEffects;
      speed = item.ItemEffectSpeed;
    }
    PlannedSlide slide;
    slide.item = index;
    slide.effect = slideshow::RandomEffect(list, random);
    // At least one step, even when the engine's count for this width and speed is zero.
    slide.steps = std::max(trans::TransitionStepsFor(options.width, speed), 1);
    slide.interval_ms = slideshow::SlideInterval(item.Duration, settings.Seconds);
    plan.push_back(slide);
  }
  return plan;
}

int64_t PlannedLengthMs(const std::vector<PlannedSlide>& plan) {
  int64_t ms = 0;
  for (const PlannedSlide& slide : plan) {
    // For example, effect 5 with 40 steps and a 3000 ms interval gives 40 x 9 + 3000 = 3360 ms.
    // Effect 0 adds only its interval.
    if (slide.effect != 0) ms += static_cast<int64_t>(slide.steps) * kStepMs;
    ms += slide.interval_ms;
  }
  return ms;
}

}  // namespace showexport
