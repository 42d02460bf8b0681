/*
 * Runs the saver as a child process whose output and input are forwarded to the watcher's own, and
 * reports its end through Ended(). Stop() asks the child to end and arms a single-shot timer that
 * kills it after kStopGraceMs. The finished handler stops that timer and turns a crash into the
 * code -1. StopAndWait() does the same while blocking, for destruction.
 */
#include "idle/SaverProcess.h"

namespace idle {

SaverProcess::SaverProcess(QObject* parent) : SaverRunner(parent) {
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.setInputChannelMode(QProcess::ForwardedInputChannel);
  kill_timer_.setSingleShot(true);
  kill_timer_.setInterval(kStopGraceMs);
  connect(&kill_timer_, &QTimer::timeout, this, [this] { process_.kill(); });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    kill_timer_.stop();
    emit Ended(status == QProcess::NormalExit ? code : -1);
  });
}

SaverProcess::~SaverProcess() { StopAndWait(); }

base::Status SaverProcess::Start(const QString& saver) {
  // Starting while a saver runs succeeds without starting a second one.
  if (Running()) return base::Status::Ok();
  process_.start(saver, {QStringLiteral("/s")});
  if (!process_.waitForStarted(10000))
    return base::Status::Error((saver + ": " + process_.errorString()).toStdString());
  return base::Status::Ok();
}

void SaverProcess::Stop() {
  // A stop already pending returns here, so a repeated Stop() does not restart the grace period.
  if (!Running() || kill_timer_.isActive()) return;
  process_.terminate();  // SIGTERM
  kill_timer_.start();
}

bool SaverProcess::Running() const { return process_.state() != QProcess::NotRunning; }

void SaverProcess::StopAndWait() {
  if (!Running()) return;
  process_.terminate();
  if (!process_.waitForFinished(kStopGraceMs)) {
    process_.kill();
    process_.waitForFinished(2000);
  }
}

}  // namespace idle
