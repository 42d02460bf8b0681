/*
 * Moves NextItem forward in one of three orders. Order 0 counts up, or down once when StepBack is
 * set. Order 1 takes entries from the end of a shuffled OrderList and reshuffles when the list
 * runs out. Order 2 shuffles once and rotates that list, so the same cycle repeats.
 * ChooseNextCounter steps again past item 0 when there is an intro item, then resets StepBack.
 */
#include "slideshow/SlideSequencer.h"

#include <algorithm>
#include <utility>

namespace slideshow {

SlideSequencer::SlideSequencer(int item_count, int display_order, bool intro_item, RandomFn random)
    : item_count_(item_count),
      display_order_(display_order),
      intro_item_(intro_item),
      random_(std::move(random)) {}

void SlideSequencer::StepOnce(int prev) {
  const int n = item_count_;
  if (display_order_ == 0) {
    if (StepBack) {
      // With n = 5 and NextItem = 0 this gives -1, because the C++ remainder keeps the sign, and
      // the next line wraps it to 4.
      NextItem = (NextItem - 1) % n;
      if (NextItem < 0) NextItem = n - 1;
    } else {
      NextItem = (NextItem + 1) % n;
    }
    return;
  }
  if (OrderList.empty()) {
    OrderList.resize(n);
    for (int i = 0; i < n; ++i) OrderList[i] = i;
    // Swap random pairs until well mixed and the cycle doesn't start with the slide just
    // shown (the list is consumed from its end).
    for (int i = 1;; ++i) {
      const int a = random_(n);
      const int b = random_(n);
      std::swap(OrderList[a], OrderList[b]);
      // When n < 2 the loop stops after one swap. Otherwise it makes at least 3n+1 swaps and keeps
      // going while the last entry equals prev.
      if (n < 2 || (i > 3 * n && OrderList.back() != prev)) break;
    }
  }
  NextItem = OrderList.back();
  if (display_order_ == 1) {
    OrderList.pop_back();
  } else {
    // The front entry moves to the back and becomes the next one read. A list [a,b,c,d] yields d,
    // a, b, c and then repeats.
    std::rotate(OrderList.begin(), OrderList.begin() + 1, OrderList.end());
  }
}

bool SlideSequencer::ChooseNextCounter() {
  const int n = item_count_;
  const int prev = NextItem;
  PrevNextItem = NextItem;
  if (n > 0) {
    const bool known_order = display_order_ >= 0 && display_order_ <= 2;
    do {
      // With an unknown order the loop exits at once and NextItem stays as it was.
      if (!known_order) break;
      StepOnce(prev);
    } while (n > 1 && intro_item_ && NextItem <= 0);
  }
  // True with at most one item, or with an intro item, at most two items and a previous item other
  // than 0.
  const bool clear_effects = n <= 1 || (intro_item_ && n <= 2 && prev != 0);
  StepBack = false;
  return clear_effects;
}

}  // namespace slideshow
