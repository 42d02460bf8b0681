// Every test of this program may play into the private sound server.
#include "support/PulseAudioServer.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::PulseAudioEnvironment);

}  // namespace
