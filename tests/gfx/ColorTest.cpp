#include "gfx/Color.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

TEST(Color, ToPixelSwapsRedAndBlueAndMakesOpaque) {
  const struct {
    int32_t color;
    Pixel want;
  } cases[] = {
      {0x000000FF, 0xFFFF0000u},                  // pure red
      {0x00FF0000, 0xFF0000FFu},                  // pure blue
      {0x00336699, 0xFF996633u},                  // mixed
      {0x1FFFFFFF, 0xFFFFFFFFu},                  // top byte of a plain value ignored
      {SystemColor(kColorWindow), 0xFFFFFFFFu},   // white window background
      {SystemColor(kColorBtnFace), 0xFFD4D0C8u},  // grey button face
      {SystemColor(kColorWindowText), 0xFF000000u},
      {SystemColor(kColorInfoBk), 0xFFFFFFE1u},
      {SystemColor(200), 0xFF000000u},                  // unknown index: black, not garbage
      {static_cast<int32_t>(0xFF00000F), 0xFFD4D0C8u},  // the newer form of system colours
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToPixel(c.color), c.want) << std::hex << c.color;
  EXPECT_EQ(ResolveColor(SystemColor(kColorBtnFace)), 0x00C8D0D4u);
  EXPECT_EQ(ResolveColor(0x00123456), 0x00123456u);
}

}  // namespace
}  // namespace gfx
