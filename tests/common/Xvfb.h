#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace testsupport {

// A private X server for one test: Xvfb picks a free display and says which.
class Xvfb {
 public:
  explicit Xvfb(const QString& screen = QStringLiteral("800x600x24")) {
    process_.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    QDeadlineTimer deadline(20000);
    while (!process_.canReadLine() && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
      process_.waitForReadyRead(200);
    }
    const QString number = QString::fromLatin1(process_.readLine()).trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + number;
  }
  ~Xvfb() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  // Empty when the server did not start.
  const QString& Display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

}  // namespace testsupport
