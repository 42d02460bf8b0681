/*
 * Checks that ApplyPresentationOverrides turns off the mouse-move, mouse-button and keyboard exits
 * and turns on the ESC exit, while the seconds, effect list and desktop-start settings keep their
 * values.
 */
#include "slideshow/PresentationSettings.h"

#include <gtest/gtest.h>

namespace slideshow {
namespace {

TEST(PresentationSettingsTest, OnlyEscEndsAPresentationAndTheRestStays) {
  // Both starting values are tried, so a field that just kept its value cannot pass.
  for (const bool on : {false, true}) {
    package::SaverSettings s;
    s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = on;
    s.ExitESC = !on;
    s.Seconds = 17;
    s.EffectList = "abc";
    s.DesktopStart = on;
    ApplyPresentationOverrides(s);
    EXPECT_FALSE(s.ExitMouseMove) << on;
    EXPECT_FALSE(s.ExitMouseButton) << on;
    EXPECT_FALSE(s.ExitKeyboard) << on;
    EXPECT_TRUE(s.ExitESC) << on;
    EXPECT_EQ(s.Seconds, 17);
    EXPECT_EQ(s.EffectList, "abc");
    EXPECT_EQ(s.DesktopStart, on);
  }
}

}  // namespace
}  // namespace slideshow
