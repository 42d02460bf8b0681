/*
 * Connects an idle source to a saver runner. Idle() starts the configured saver, and Active()
 * stops it. Configure must run first, because OnIdle ignores events until it has. The saver ending
 * by itself is only logged, and it is not restarted until the source reports the next quiet
 * period.
 */
#include "idle/IdleWatcher.h"

#include "idle/IdleSource.h"
#include "idle/SaverRunner.h"

namespace idle {

IdleWatcher::IdleWatcher(IdleSource* source, SaverRunner* runner,
                         std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), source_(source), runner_(runner), log_(std::move(log)) {
  connect(source_, &IdleSource::Idle, this, &IdleWatcher::OnIdle);
  connect(source_, &IdleSource::Active, this, &IdleWatcher::OnActive);
  connect(source_, &IdleSource::Note, this, [this](const QString& text) { log_(text); });
  connect(runner_, &SaverRunner::Ended, this, &IdleWatcher::OnEnded);
}

void IdleWatcher::Configure(const IdleConfig& config) {
  // Nothing counts as changed on the first call, since no earlier saver was set.
  const bool saver_changed = configured_ && config.saver != config_.saver;
  config_ = config;
  configured_ = true;
  if (runner_->Running() && (!config.enabled || saver_changed)) {
    log_(QStringLiteral("settings changed: ending the saver"));
    runner_->Stop();
  }
  if (config.enabled) {
    log_(QStringLiteral("watching: %1 after %2 s idle")
             .arg(QString::fromStdString(config.saver))
             .arg(config.after_seconds));
    // Converts seconds to milliseconds. The largest accepted value, 86400 s, gives 86,400,000 ms,
    // which fits in an int.
    source_->Watch(config.after_seconds * 1000);
  } else {
    source_->Unwatch();
    log_(QStringLiteral("turned off"));
  }
}

void IdleWatcher::OnIdle() {
  // The Running check keeps a second Idle() from starting another saver while one is still
  // running.
  if (!configured_ || !config_.enabled || runner_->Running()) return;
  const QString saver = QString::fromStdString(config_.saver);
  log_(QStringLiteral("idle: starting %1").arg(saver));
  if (const base::Status started = runner_->Start(saver); started.ok()) {
    log_(QStringLiteral("saver started"));
  } else {
    log_(QStringLiteral("cannot start the saver: %1").arg(QString::fromStdString(started.error())));
  }
}

void IdleWatcher::OnActive() {
  // With no saver running, for example after it ended by itself, input has nothing to stop.
  if (!runner_->Running()) return;
  log_(QStringLiteral("active: ending the saver"));
  runner_->Stop();
}

void IdleWatcher::OnEnded(int exit_code) {
  log_(QStringLiteral("saver ended (exit status %1)").arg(exit_code));
}

}  // namespace idle
