#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// An Xvfb of the test's own on a free display number (Xvfb picks it and reports it through
// -displayfd), so tests running side by side never share a screen. Stopped on destruction.
class PrivateXServer {
 public:
  // extra_arguments: more server options, e.g. "-r" (no key auto-repeat).
  explicit PrivateXServer(const QStringList& extra_arguments = {},
                          const QString& screen = QStringLiteral("1024x768x24")) {
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                     QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                     // Without it the server resets when its last client
                                     // goes, and a client connecting just then is dropped.
                                     QStringLiteral("-noreset")} +
                         extra_arguments);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(10000)) return;
    QByteArray number;
    while (!number.endsWith('\n') && server_.waitForReadyRead(10000)) {
      number += server_.readAllStandardOutput();
    }
    if (!number.trimmed().isEmpty())
      display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }
  ~PrivateXServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(2000);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when Xvfb could not be started.
  const QString& Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

}  // namespace testsupport
