#pragma once

#include <QString>

namespace platform {

// Marks a shutdown step. Silent unless SLIDESAVER_TRACE names a file, which then gets one
// line per call, so a stuck exit can be diagnosed on a user's machine.
void Trace(const QString& text);

}  // namespace platform
