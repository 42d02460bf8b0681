#pragma once

#include <QObject>
#include <QString>

#include "base/Result.h"

namespace idle {

// Runs one saver at a time as a child process.
class SaverRunner : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts `saver` full screen; an error when it cannot start.
  virtual base::Status Start(const QString& saver) = 0;
  // Asks the running saver to end in order (SIGTERM); Ended() follows.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;

 signals:
  // The saver ended, asked to or by itself.
  void Ended(int exit_code);
};

}  // namespace idle
