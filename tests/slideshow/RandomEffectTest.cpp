/*
 * Checks that RandomEffect returns the byte at the index the random function gives, and 0 for an
 * empty list.
 */
#include "slideshow/RandomEffect.h"

#include <gtest/gtest.h>

namespace slideshow {
namespace {

TEST(RandomEffect, PicksAByteOfTheList) {
  const auto first = [](int) { return 0; };
  const auto last = [](int n) { return n > 0 ? n - 1 : 0; };
  EXPECT_EQ(RandomEffect("", last), 0);
  const std::string list = {char(5), char(120), char(77)};
  EXPECT_EQ(RandomEffect(list, first), 5);
  EXPECT_EQ(RandomEffect(list, last), 77);
  EXPECT_EQ(RandomEffect(std::string(1, char(120)), first), 120);
}

}  // namespace
}  // namespace slideshow
