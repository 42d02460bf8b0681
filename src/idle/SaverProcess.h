#pragma once

#include <QProcess>
#include <QTimer>

#include "idle/SaverRunner.h"

namespace idle {

// The saver as a child process: `SAVER /s` (full screen), with the watcher's environment,
// so it opens on the session's own display. Stop() sends SIGTERM, the saver's orderly
// end; one that has not ended after kStopGraceMs is killed, so a hung saver cannot keep
// the screen.
class SaverProcess : public SaverRunner {
  Q_OBJECT

 public:
  static constexpr int kStopGraceMs = 5000;

  explicit SaverProcess(QObject* parent = nullptr);
  ~SaverProcess() override;

  base::Status Start(const QString& saver) override;
  void Stop() override;
  bool Running() const override;

  // Ends a running saver and waits for it; for the watcher's own end.
  void StopAndWait();

 private:
  QProcess process_;
  QTimer kill_timer_;
};

}  // namespace idle
