#pragma once

#include <QObject>
#include <QString>

namespace idle {

// One desktop's idle interface. All of it runs on the main thread and sleeps on the
// desktop's events: no source polls.
class IdleSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Says which interface it is, for the user: "GNOME idle monitor (...)".
  virtual QString Name() const = 0;

  // Arms (or re-arms) the watch: Idle() once the user has given no input for `timeout_ms`
  // (and, where the desktop keeps it, nothing inhibits idleness), then Active() once at
  // the next input, then Idle() again after the next quiet period, and so on.
  virtual void Watch(int timeout_ms) = 0;

  // Stops watching: neither signal comes until the next Watch().
  virtual void Unwatch() = 0;

 signals:
  void Idle();
  void Active();
  // Something the user may want to know (an inhibited idle period).
  void Note(const QString& text);
  // The desktop's interface went away (the session ended); nothing more will come.
  void Lost(const QString& why);
};

}  // namespace idle
