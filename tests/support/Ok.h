#pragma once

#include <gtest/gtest.h>

#include "base/Result.h"

namespace testsupport {

// ASSERT_TRUE(Ok(...)): success, or a failure that shows the error text.
template <class Outcome>
::testing::AssertionResult Ok(const Outcome& outcome) {
  if (outcome.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << outcome.error();
}

}  // namespace testsupport
