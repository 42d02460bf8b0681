// Every test of this program draws or shows widgets.
#include "support/Application.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment);

}  // namespace
