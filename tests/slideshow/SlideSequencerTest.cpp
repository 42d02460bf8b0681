/*
 * Checks how SlideSequencer picks the next item for each order. Order 0 steps through the items
 * and wraps, order 1 shows each item once per cycle, and order 2 repeats one shuffled cycle. An
 * intro item 0 is not chosen again after the start. Each test builds a sequencer from an item
 * count, an order, an intro flag and a seeded generator, then calls ChooseNextCounter repeatedly
 * and reads NextItem after each call. The Back test also sets NextItem and StepBack by hand, as
 * the window does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "slideshow/SlideSequencer.h"

namespace slideshow {
namespace {

// The engine sits behind a shared_ptr, so every copy of the returned function draws from one
// sequence, and a fixed seed gives the same draws on each run. An n of 0 or less returns 0,
// because the distribution needs a non-empty range.
SlideSequencer::RandomFn Seeded(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](int n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(*engine);
  };
}

// NextItem is recorded after each choice, so element i is the item picked by call i + 1.
std::vector<int> Advance(SlideSequencer& s, int steps) {
  std::vector<int> shown;
  for (int i = 0; i < steps; ++i) {
    s.ChooseNextCounter();
    shown.push_back(s.NextItem);
  }
  return shown;
}

TEST(SlideSequencer, SequentialWrapsAndStepsBack) {
  SlideSequencer s(4, 0, false, Seeded(1));
  EXPECT_EQ(Advance(s, 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  // On item 2 (NextItem would be 2 after the next choice); Back from the slide on screen.
  SlideSequencer b(4, 0, false, Seeded(1));
  Advance(b, 3);                // shows 0, 1, 2 -> NextItem 2 is the slide just loaded
  b.ChooseNextCounter();        // the tick after showing 2 chose 3
  b.NextItem = b.PrevNextItem;  // ActBack: back to the slide on screen (2)
  b.StepBack = true;
  b.ChooseNextCounter();
  EXPECT_EQ(b.NextItem, 1);
  EXPECT_FALSE(b.StepBack);
}

TEST(SlideSequencer, IntroItemIsNeverChosenAgain) {
  SlideSequencer s(4, 0, true, Seeded(1));
  s.NextItem = 0;  // the start shows the intro item first
  EXPECT_EQ(Advance(s, 7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
  for (int order : {1, 2}) {
    SlideSequencer r(5, order, true, Seeded(7));
    r.NextItem = 0;
    for (int v : Advance(r, 40)) EXPECT_GT(v, 0) << "order " << order;
  }
}

TEST(SlideSequencer, RandomShowsEachItemOncePerCycleAndNeverRepeatsAcrossCycles) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    // n runs from 2 to 7 across the seeds (seed 1 gives 3, seed 5 gives 7, seed 6 gives 2). Six
    // full cycles cross five cycle boundaries, where a repeat could slip in.
    const int n = 2 + static_cast<int>(seed % 6);
    SlideSequencer s(n, 1, false, Seeded(seed));
    const std::vector<int> shown = Advance(s, n * 6);
    for (int cycle = 0; cycle < 6; ++cycle) {
      std::set<int> seen(shown.begin() + cycle * n, shown.begin() + (cycle + 1) * n);
      EXPECT_EQ(static_cast<int>(seen.size()), n) << "seed " << seed;
    }
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_NE(shown[i], shown[i - 1]) << "seed " << seed << " at " << i;
    }
  }
}

TEST(SlideSequencer, ShuffleRepeatsOneCycle) {
  SlideSequencer s(6, 2, false, Seeded(3));
  const std::vector<int> shown = Advance(s, 18);
  std::set<int> first(shown.begin(), shown.begin() + 6);
  EXPECT_EQ(first.size(), 6u);
  for (int i = 6; i < 18; ++i) EXPECT_EQ(shown[i], shown[i - 6]);
}

TEST(SlideSequencer, WhenTheEffectListIsCleared) {
  SlideSequencer one(1, 0, false, Seeded(1));
  EXPECT_TRUE(one.ChooseNextCounter());
  EXPECT_EQ(one.NextItem, 0);

  SlideSequencer two_intro(2, 0, true, Seeded(1));
  two_intro.NextItem = 0;
  EXPECT_FALSE(two_intro.ChooseNextCounter());  // 0 -> 1 keeps its effect
  EXPECT_EQ(two_intro.NextItem, 1);
  EXPECT_TRUE(two_intro.ChooseNextCounter());  // 1 -> 1 from then on without one
  EXPECT_EQ(two_intro.NextItem, 1);

  SlideSequencer three(3, 1, false, Seeded(1));
  EXPECT_FALSE(three.ChooseNextCounter());
}

TEST(SlideSequencer, NoItemsOrUnknownOrderKeepsNextItem) {
  // A sequencer with no items keeps NextItem at -1. Order 7 matches no known order, so a NextItem
  // set by hand is left alone.
  SlideSequencer none(0, 0, false, Seeded(1));
  none.ChooseNextCounter();
  EXPECT_EQ(none.NextItem, -1);
  SlideSequencer odd(4, 7, false, Seeded(1));
  odd.NextItem = 2;
  odd.ChooseNextCounter();
  EXPECT_EQ(odd.NextItem, 2);
}

}  // namespace
}  // namespace slideshow
