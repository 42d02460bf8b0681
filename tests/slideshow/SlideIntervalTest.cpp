#include "slideshow/SlideInterval.h"

#include <gtest/gtest.h>

#include <climits>

namespace slideshow {
namespace {

TEST(SlideIntervalTest, OwnDurationOverSecondsInMillisecondsHeldToWhatATimerTakes) {
  struct Case {
    int32_t duration;
    int32_t seconds;
    int expected;
  };
  const Case cases[] = {
      {0, 7, 7000},
      {12, 7, 12000},
      {-2, 5, 5000},             // a Flash item's -2 falls back to the global value
      {2147483, 0, 2147483000},  // the last whole second that fits
      {2147484, 0, INT_MAX},     // overflowed an int to a negative interval before
      {INT32_MAX, 0, INT_MAX},
      {0, INT32_MAX, INT_MAX},
      {0, 0, 0},
      {0, -3, 0},
      {INT32_MIN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlideInterval(c.duration, c.seconds), c.expected) << c.duration << " " << c.seconds;
  }
}

}  // namespace
}  // namespace slideshow
