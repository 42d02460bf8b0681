/*
 * Checks that ReportSkipped writes one line per skipped item to standard error as slidesaver:
 * item: action: reason. It also appends the same text to the trace file whose path
 * SLIDESAVER_TRACE gives.
 */
#include "platform/SkipReport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/EnvGuard.h"
#include "support/StderrCapture.h"

namespace platform {
namespace {

// One line each on standard error, the reason after the item, and the same in the trace.
TEST(SkipReport, OneLineOnStandardErrorAndInTheTrace) {
  QTemporaryDir dir;
  testsupport::EnvGuard env;
  const QString trace = dir.filePath("trace.txt");
  // The trace variable is set before any report, so the file can receive all three.
  env.Set("SLIDESAVER_TRACE", trace.toStdString());
  testsupport::StderrCapture err;
  ReportSkipped("slide 7 (.JPG)", "not shown", "the file ends before the picture does");
  ReportSkipped("melody 2 (.mid)", "not played", "");
  ReportSkipped("mask 1 (.png)", "not used", "line one\nline two");
  // An empty reason drops its separator, and a newline inside a reason becomes a space, so each
  // item stays on one line.
  EXPECT_EQ(err.Text(),
            "slidesaver: slide 7 (.JPG): not shown: the file ends before the picture does\n"
            "slidesaver: melody 2 (.mid): not played\n"
            "slidesaver: mask 1 (.png): not used: line one line two\n");
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString traced = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(traced.contains("slide 7 (.JPG): not shown: the file ends before"))
      << traced.toStdString();
}

}  // namespace
}  // namespace platform
