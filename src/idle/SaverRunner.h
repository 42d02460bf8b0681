#pragma once

#include <QObject>
#include <QString>

namespace idle {

// Runs one saver at a time as a child process.
class SaverRunner : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts `saver` full screen; false (with `why`) when it cannot start.
  virtual bool Start(const QString& saver, QString* why) = 0;
  // Asks the running saver to end in order (SIGTERM); Ended() follows.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;

 signals:
  // The saver ended, asked to or by itself.
  void Ended(int exit_code);
};

}  // namespace idle
