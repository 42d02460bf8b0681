#pragma once

#include <functional>
#include <vector>

namespace slideshow {

// Which slide comes next: sequential, random (every slide once per cycle) or shuffled
// (one fixed cycle for the whole run), with the opening-slide rule. Main thread only.
class SlideSequencer {
 public:
  // random(n) returns 0..n-1 (0 for n = 0); the process-wide generator in the program.
  using RandomFn = std::function<int(int)>;

  SlideSequencer(int item_count, int display_order, bool intro_item, RandomFn random);

  // Advances NextItem. Returns true when the caller must clear the global effect list
  // (from then on slides without their own effects change without one).
  bool ChooseNextCounter();

  int NextItem = -1;
  int PrevNextItem = 0;
  std::vector<int> OrderList;
  bool StepBack = false;

  int ItemCount() const { return item_count_; }

 private:
  void StepOnce(int prev);

  int item_count_;
  int display_order_;
  bool intro_item_;
  RandomFn random_;
};

}  // namespace slideshow
