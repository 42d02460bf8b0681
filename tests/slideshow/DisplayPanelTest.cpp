// Size and place of the panel a movie or clip plays in, by sizing mode.
#include "slideshow/DisplayPanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace slideshow {
namespace {

struct Case {
  const char* name;
  int mode;
  int w, h;  // content
  gfx::Rect expected;
};

// A random source that returns its argument minus one (the largest value allowed) and
// remembers what it was asked.
struct Recorder {
  std::vector<int> asked;
  int operator()(int n) {
    asked.push_back(n);
    return n > 0 ? n - 1 : 0;
  }
};

TEST(DisplayPanelTest, PanelGeometryOnA1024x768Screen) {
  const Case cases[] = {
      {"clip, unscaled centred", 2, 640, 480, {192, 144, 192 + 641, 144 + 481}},
      {"clip, fitted", 0, 640, 480, {0, 0, 1024, 769}},
      {"clip, stretched", 1, 640, 480, {0, 0, 1024, 768}},
      {"clip, centred unless too big", 4, 640, 480, {192, 144, 192 + 641, 144 + 481}},
      {"large movie, unscaled centred is fitted", 2, 2000, 1000, {0, 128, 1025, 128 + 513}},
      {"large movie, fitted", 0, 2000, 1000, {0, 128, 1025, 128 + 513}},
      {"exactly the screen, centred", 2, 1024, 768, {0, 0, 1025, 769}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder random;
    EXPECT_EQ(PlaceDisplayPanel(c.mode, {0, 0, c.w, c.h}, 1024, 768, std::ref(random)), c.expected);
    EXPECT_TRUE(random.asked.empty());
  }
}

TEST(DisplayPanelTest, RandomPlacesStayOnTheScreen) {
  // Modes 3, 5 and unknown ones: the largest random value puts the panel at the far edge.
  for (int mode : {3, 5, 9}) {
    SCOPED_TRACE(mode);
    Recorder random;
    EXPECT_EQ(PlaceDisplayPanel(mode, {0, 0, 640, 480}, 1024, 768, std::ref(random)),
              (gfx::Rect{1024 - 641 - 1, 768 - 481 - 1, 1024 - 1, 768 - 1}));
    EXPECT_EQ(random.asked, (std::vector<int>{768 - 481, 1024 - 641}));  // top first

    Recorder big;
    // Too big: fitted without the extra pixel, left drawn first.
    EXPECT_EQ(PlaceDisplayPanel(mode, {0, 0, 2000, 1000}, 1024, 768, std::ref(big)),
              (gfx::Rect{0, 255, 1024, 255 + 512}));
    EXPECT_EQ(big.asked, (std::vector<int>{0, 768 - 512}));
  }
}

}  // namespace
}  // namespace slideshow
