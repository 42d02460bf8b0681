#pragma once

#include "common/PulseAudioServer.h"

namespace soundtest {

// The private sound server every test of this program plays into; it is started before
// the first test, or the failure to start it is reported by each test that needs it.
testsupport::PulseAudioServer& Server();
bool ServerRunning();
const QString& ServerError();

}  // namespace soundtest
