#include <gtest/gtest.h>

#include "platform/Cursor.h"

namespace platform {
namespace {

TEST(SetCursorVisible, FirstHideDoesNothingAndShowIsCountedOnce) {
  ResetCursorStateForTests();
  SetCursorVisible(false);  // already "hidden" as far as the program knows
  EXPECT_FALSE(CursorShown());
  EXPECT_EQ(ShowCursor(false), -1);  // the host hides it
  SetCursorVisible(true);
  EXPECT_TRUE(CursorShown());
  SetCursorVisible(true);            // no second show
  EXPECT_EQ(ShowCursor(false), -1);  // count was back at 0
  ResetCursorStateForTests();
}

}  // namespace
}  // namespace platform
