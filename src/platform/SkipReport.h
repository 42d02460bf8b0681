#pragma once

#include <string>

namespace platform {

// Says on standard error, in one line, that a part of the show is left out and why, so a
// user who starts a saver from a terminal learns what is wrong with it:
//   slidesaver: slide 7 (.JPG): not shown: the file ends before the picture does
// The same text goes to the trace. Main thread.
void ReportSkipped(const std::string& item, const std::string& outcome, const std::string& reason);

}  // namespace platform
