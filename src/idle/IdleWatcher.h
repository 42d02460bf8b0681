#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "idle/IdleConfig.h"

namespace idle {

class IdleSource;
class SaverRunner;

// Starts the chosen saver when the desktop reports the user idle and ends it at the next
// input. The saver ending by itself leaves it off until the user has been active and idle
// again. Never locks the screen and never touches the desktop's own blanking.
class IdleWatcher : public QObject {
  Q_OBJECT

 public:
  // `source` and `runner` stay owned by the caller and must outlive the watcher.
  // `log` gets one line per event (standard error in the program).
  IdleWatcher(IdleSource* source, SaverRunner* runner, std::function<void(const QString&)> log,
              QObject* parent = nullptr);

  // Takes new settings: re-arms the watch with the new time, ends a running saver when
  // turned off or when another saver was chosen.
  void Configure(const IdleConfig& config);

 private:
  void OnIdle();
  void OnActive();
  void OnEnded(int exit_code);

  IdleSource* source_;
  SaverRunner* runner_;
  std::function<void(const QString&)> log_;
  IdleConfig config_;
  bool configured_ = false;
};

}  // namespace idle
