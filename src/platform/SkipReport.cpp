/*
 * Joins item, outcome and an optional reason into one line and turns its line breaks into spaces.
 * It then writes the line with a program prefix to standard error, flushed, and sends it to the
 * trace.
 */
#include "platform/SkipReport.h"

#include <QString>
#include <cstdio>

#include "platform/Trace.h"

namespace platform {

void ReportSkipped(const std::string& item, const std::string& outcome, const std::string& reason) {
  std::string line = item + ": " + outcome;
  if (!reason.empty()) line += ": " + reason;
  // One line each, whatever the reason holds.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "slidesaver: %s\n", line.c_str());
  std::fflush(stderr);
  Trace(QString::fromStdString(line));
}

}  // namespace platform
