/*
 * Checks ChooseSlideEffect. An item whose speed is not -1 picks from its own list, and an empty
 * list there gives effect 0. Otherwise the global list and global speed 4 apply.
 */
#include "slideshow/SlideEffect.h"

#include <gtest/gtest.h>

namespace slideshow {
namespace {

TEST(SlideEffectTest, AnItemWithItsOwnSpeedUsesItsOwnSelectionElseTheGlobalOnes) {
  const std::string global = {char(5), char(77)};
  const auto last = [](int n) { return n > 0 ? n - 1 : 0; };
  struct Case {
    const char* name;
    std::string item_effects;
    int item_speed;
    SlideEffect expected;  // on a 1024-pixel window: speed 1 is 1024 steps, 10 is 4
  };
  const Case cases[] = {
      {"global", "", -1, {77, 256}},
      {"global, though the item lists effects", std::string(1, char(9)), -1, {77, 256}},
      {"the item's own", {char(9), char(120)}, 10, {120, 4}},
      {"the item's own empty selection: no effect", "", 1, {0, 1024}},
  };
  for (const Case& c : cases) {
    package::SlideItemRecord item;
    item.ItemEffects = c.item_effects;
    item.ItemEffectSpeed = c.item_speed;
    // The random function always takes the last index, so the global list gives 77 and the list
    // {9, 120} gives 120.
    const SlideEffect got = ChooseSlideEffect(item, global, 4, 1024, last);
    EXPECT_EQ(got.effect, c.expected.effect) << c.name;
    EXPECT_EQ(got.steps, c.expected.steps) << c.name;
  }
}

}  // namespace
}  // namespace slideshow
